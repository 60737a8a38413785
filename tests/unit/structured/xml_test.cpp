/*
 * Runs FormatXML on whole strings and compares the whole result, so the layout, the escaping and
 * the wording of each error are fixed here. One table lists inputs that must format, another
 * inputs that must be refused, and both are walked by the same kind of loop, which asks ok()
 * before it relies on a value or an error. Two further tests cover formatting twice and the byte
 * limit.
 */
#include "structured/xml.h"

#include <gtest/gtest.h>

#include <string>

namespace tamsor::structured {
namespace {

// One input and its expectation: want is the formatted text in the table of accepted inputs and
// the complete error message in the table of refused ones.
struct Case {
    std::string in;
    std::string want;
};

// Expected when an XML declaration stands behind anything else, be it a space, a line feed, a
// comment or an element. It carries no line number, unlike the syntax errors.
constexpr const char* kDeclarationNotFirst =
    "xml: EncodeToken of ProcInst xml target only valid for xml declaration, first token encoded";

// Each nesting level indents by two spaces, and an empty element is written as a start and an end
// tag. An end tag gets a line of its own only when its element holds child elements, so d with the
// text t stays on one line.
TEST(FormatXML, IndentsElementsAndKeepsEverythingElseWhereItOccurs) {
    // In the case with a tab, the source's line feed and tab after the start of a are copied
    // first, the tab as &#x9;, and then the printer adds its own line feed and two spaces before
    // b. After b the source's line feed is followed by the printer's, which leaves an empty line.
    const Case cases[] = {
        {"<root><child/></root>", "<root>\n  <child></child>\n</root>"},
        {"<a><b><c/></b><d>t</d></a>", "<a>\n  <b>\n    <c></c>\n  </b>\n  <d>t</d>\n</a>"},
        {"<a></a>", "<a></a>"},
        // CDATA becomes escaped character data
        {"<a><![CDATA[x < y]]></a>", "<a>x &lt; y</a>"},
        {"<a><![CDATA[&amp; ]] >]]></a>", "<a>&amp;amp; ]] &gt;</a>"},
        // the declaration, UTF-8 in any case, written as it was
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><r/>",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><r></r>"},
        {"<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<r/>",
         "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<r></r>"},
        // prefixes and namespace declarations as written
        {"<x:root xmlns:x=\"urn:x\" xmlns=\"urn:d\"><x:item x:id=\"1\"/></x:root>",
         "<x:root xmlns:x=\"urn:x\" xmlns=\"urn:d\">\n  <x:item x:id=\"1\"></x:item>\n</x:root>"},
        // the source's white space is copied (tabs escaped) besides the printer's own layout
        {"<a>\n\t<b>x</b>\n</a>", "<a>\n&#x9;\n  <b>x</b>\n\n</a>"},
        {"<a>\n  <b/>\n</a>", "<a>\n  \n  <b></b>\n\n</a>"},
        // references resolved, then escaped by the one table
        {"<a>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#x10FFFF;</a>",
         "<a>&lt;&gt;&amp;&#39;&#34;AB\xF4\x8F\xBF\xBF</a>"},
        {"<a>a>b\"c'd</a>", "<a>a&gt;b&#34;c&#39;d</a>"},
        {"<a>&#9;&#13;&#10;</a>", "<a>&#x9;&#xD;\n</a>"},
        // attributes: source order, double quotes, LF as &#xA;
        {"<a z = \"1\"  b='x\"y' c=\"&#9;&#10;&#13;&apos;\"/>",
         "<a z=\"1\" b=\"x&#34;y\" c=\"&#x9;&#xA;&#xD;&#39;\"></a>"},
        {"<a t=\"1\r\n2\r3\n4\"/>", "<a t=\"1&#xA;2&#xA;3&#xA;4\"></a>"},
        // CR LF and CR in text become LF, CDATA included
        {"<a>x\r\ny\rz<![CDATA[\r\n]]></a>", "<a>x\ny\nz\n</a>"},
        // comments, processing instructions and declarations where they occur
        {"<!-- c --><?pi data?><a><!--x--><b/><?p?></a><!ENTITY e 'v'>",
         "<!-- c --><?pi data?><a><!--x-->\n  <b></b><?p?>\n</a><!ENTITY e 'v'>"},
        {"<?pi    a b ?><a/>", "<?pi a b ?><a></a>"},
        // text outside the root and several top-level elements
        {"x<a/>y<b/>", "x<a></a>y\n<b></b>"},
        {"", ""},
        {" \n", " \n"},
        {"<a></a >", "<a></a>"},
        {"<\xE3\x83\x87 \xE5\xB1\x9E=\"\xE5\x80\xA4\">\xE6\x97\xA5</\xE3\x83\x87>",
         "<\xE3\x83\x87 \xE5\xB1\x9E=\"\xE5\x80\xA4\">\xE6\x97\xA5</\xE3\x83\x87>"},
        {"<a>]]></a>", "<a>]]&gt;</a>"},
    };
    for (const auto& c : cases) {
        const Result<std::string> got = FormatXML(c.in);
        ASSERT_TRUE(got.ok()) << c.in << ": " << got.error().message();
        EXPECT_EQ(got.value(), c.want) << c.in;
    }
}

// Formatting is not idempotent: the white space added by the first pass is character data to the
// second, which copies it and lays out the elements again.
TEST(FormatXML, FormattingTheOutputAgainAddsBlankIndentedLines) {
    const std::string once = FormatXML("<a><b><c/></b></a>").value();
    EXPECT_EQ(once, "<a>\n  <b>\n    <c></c>\n  </b>\n</a>");
    // After the start of a, the copied line feed and two spaces are followed by the printer's own,
    // giving a line that holds only two spaces.
    EXPECT_EQ(FormatXML(once).value(), "<a>\n  \n  <b>\n    \n    <c></c>\n  \n  </b>\n\n</a>");
}

TEST(FormatXML, RefusesWhatStrictXMLRefuses) {
    const Case cases[] = {
        {"<!doctype html><html/>", "DTD is not supported in formatted mode"},
        {"<!-- <!DocType x> --><a/>", "DTD is not supported in formatted mode"},
        {"<a><!DOCTYPE", "DTD is not supported in formatted mode"},
        // the declaration
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>",
         "XML syntax error on line 1: unsupported encoding \"Shift_JIS\" (only UTF-8 can be read)"},
        {"<?xml version=\"1.1\"?><a/>",
         "XML syntax error on line 1: unsupported XML version \"1.1\""},
        {"<?xml encoding=\"UTF-8\"?><a/>",
         "XML syntax error on line 1: XML declaration without version"},
        {"<?xml version=\"1.0\" encoding=?><a/>",
         "XML syntax error on line 1: malformed XML declaration"},
        {" <?xml version=\"1.0\"?><a/>", kDeclarationNotFirst},
        {"\n<?xml version=\"1.0\"?><a/>", kDeclarationNotFirst},
        {"<!--c--><?xml version=\"1.0\"?><a/>", kDeclarationNotFirst},
        {"<a/><?xml version=\"1.0\"?>", kDeclarationNotFirst},
        // the first problem in document order wins
        {" <?xml version=\"1.0\"?><a>", kDeclarationNotFirst},
        {" <?xml version=\"2.0\"?>", "XML syntax error on line 1: unsupported XML version \"2.0\""},
        // nesting
        {"<a><b></a>", "XML syntax error on line 1: element <b> closed by </a>"},
        {"<a>\n\n<b></c>", "XML syntax error on line 3: element <b> closed by </c>"},
        {"<a>\n<b>",
         "XML syntax error on line 2: unexpected end of input: element <b> is not closed"},
        {"</a>", "XML syntax error on line 1: unexpected end element </a>"},
        {"<a></a >x</b>", "XML syntax error on line 1: unexpected end element </b>"},
        // tags and attributes
        {"<a x=1/>", "XML syntax error on line 1: unquoted value of attribute x in element <a>"},
        {"<a x/>", "XML syntax error on line 1: attribute x in element <a> has no value"},
        {"<a x=\"1\"y=\"2\"/>", "XML syntax error on line 1: invalid character 'y' in element <a>"},
        {"<a x=\"1/>",
         "XML syntax error on line 1: unexpected end of input in value of attribute x"},
        {"<a t=\"<\"/>", "XML syntax error on line 1: unescaped < inside attribute value"},
        {"< a/>", "XML syntax error on line 1: expected element name after <, found U+0020"},
        {"<a", "XML syntax error on line 1: unexpected end of input in element <a>"},
        {"<a></a x>", "XML syntax error on line 1: invalid character 'x' in end element </a>"},
        // references and characters
        {"<a>&nbsp;</a>", "XML syntax error on line 1: invalid character entity &nbsp;"},
        {"<a>AT&T</a>", "XML syntax error on line 1: invalid character entity &T (no semicolon)"},
        {"<a>& b</a>", "XML syntax error on line 1: invalid character entity & (no semicolon)"},
        {"<a>&#0;</a>",
         "XML syntax error on line 1: character reference &#0; is outside the XML character range"},
        {"<a>&#xFFFE;</a>",
         "XML syntax error on line 1: character reference &#xFFFE; is outside the XML character "
         "range"},
        {"<a>&#xD800;</a>",
         "XML syntax error on line 1: character reference &#xD800; is outside the XML character "
         "range"},
        {"<a>&#x110000;</a>",
         "XML syntax error on line 1: character reference &#x110000; is outside the XML character "
         "range"},
        {"<a>&#99999999999999999999;</a>",
         "XML syntax error on line 1: character reference &#99999999999999999999; is outside the "
         "XML character range"},
        {"<a>&#x;</a>", "XML syntax error on line 1: invalid character reference &#x"},
        {"<a>\x01</a>", "XML syntax error on line 1: illegal character code U+0001"},
        {"<a t=\"\xEF\xBF\xBF\"/>", "XML syntax error on line 1: illegal character code U+FFFF"},
        {"<a>\xFF</a>", "XML syntax error on line 1: invalid UTF-8"},
        // unterminated markup
        {"<a><!-- x</a>", "XML syntax error on line 1: unexpected end of input in comment"},
        {"<a><![CDATA[x</a>",
         "XML syntax error on line 1: unexpected end of input in CDATA section"},
        {"<?pi x", "XML syntax error on line 1: unexpected end of input in processing instruction"},
        {"<?pi\x01?>",
         "XML syntax error on line 1: invalid character U+0001 after processing instruction "
         "target"},
        {"<!ENTITY x 'y'",
         "XML syntax error on line 1: unexpected end of input in markup declaration"},
        {"<! x>", "XML syntax error on line 1: invalid markup declaration, found U+0020 after <!"},
    };
    for (const auto& c : cases) {
        const Result<std::string> got = FormatXML(c.in);
        // The streamed value() is evaluated only if the input was formatted after all, when the
        // result does hold a value.
        ASSERT_FALSE(got.ok()) << c.in << " formatted as " << got.value();
        EXPECT_EQ(got.error().message(), c.want) << c.in;
    }
}

TEST(FormatXML, RefusesOutputBeyondTheLimit) {
    std::string deep;
    // Forty nested elements make 280 bytes of input but 3400 of output: 280 of tags, 3042 of
    // indentation and 78 line feeds.
    for (int i = 0; i < 40; ++i) deep += "<e>";
    for (int i = 0; i < 40; ++i) deep += "</e>";
    // The default limit lets the same input through, so the refusal below can come only from the
    // limit of 1000.
    ASSERT_TRUE(FormatXML(deep).ok());
    const Result<std::string> got = FormatXML(deep, 1000);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().message(), "formatted text would exceed 1000 bytes");
}

}  // namespace
}  // namespace tamsor::structured
