/*
 * Applies the same changes to Rows and to a plain vector of string vectors, then requires both to
 * hold the same fields. One test covers unusual contents, equality and reuse after clearing; the
 * other replaces random rows many times over.
 */
#include "document/rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tamsor::document {
namespace {

using Model = std::vector<std::vector<std::string>>;

void ExpectSame(const Rows& rows, const Model& model, const std::string& where) {
    // Checked first so that the loop cannot index past the end of the model. A failed ASSERT
    // leaves only this helper, not the test that called it.
    ASSERT_EQ(rows.size(), model.size()) << where;
    std::size_t i = 0;
    for (const Rows::Row row : rows) {
        ASSERT_EQ(row, model[i]) << where << ", row " << i;
        ASSERT_EQ(row.Strings(), model[i]) << where << ", row " << i;
        ++i;
    }
}

TEST(Rows, HoldsEmptyRowsEmptyFieldsAndAnyBytes) {
    // The explicit length keeps the NUL byte; without it the string would end there and be empty.
    const Model model = {{}, {""}, {"a", "", "b"}, {std::string("\0\n\"", 3)}, {"", ""}};
    Rows rows;
    for (const auto& row : model) rows.push_back(row);
    ExpectSame(rows, model, "pushed");
    EXPECT_EQ(rows, (Rows{{}, {""}, {"a", "", "b"}, {std::string("\0\n\"", 3)}, {"", ""}}));
    // Rows differing only in where one field ends are different.
    EXPECT_FALSE((Rows{{"ab", "c"}}) == (Rows{{"a", "bc"}}));
    EXPECT_FALSE((Rows{{"a"}, {}}) == (Rows{{"a"}}));
    EXPECT_FALSE((Rows{{}}) == (Rows{{""}}));
    rows.clear();
    EXPECT_TRUE(rows.empty());
    rows.push_back(model[2]);
    ExpectSame(rows, {model[2]}, "after clear");
}

TEST(Rows, SetRowKeepsEveryOtherRowThroughRepeatedEditsAndCompaction) {
    std::mt19937 rnd(42);
    Model model;
    Rows rows;
    for (int i = 0; i < 50; ++i) {
        std::vector<std::string> row;
        for (int k = static_cast<int>(rnd() % 4); k > 0; --k) row.push_back(std::to_string(rnd()));
        model.push_back(row);
        rows.push_back(row);
    }
    // Enough edits that the room of replaced rows is given back several times.
    for (int step = 0; step < 2000; ++step) {
        const std::size_t i = rnd() % model.size();
        std::vector<std::string> row;
        for (int k = static_cast<int>(rnd() % 5); k > 0; --k) {
            // The letter changes with each step and the length runs from 0 to 11, so empty fields
            // occur and bytes left from a recent edit would show.
            row.push_back(std::string(rnd() % 12, static_cast<char>('a' + step % 26)));
        }
        model[i] = row;
        rows.SetRow(i, row);
        // The edited row is checked at once, the whole table only every 97 steps and at the end.
        ASSERT_EQ(rows[i], model[i]) << "step " << step;
        if (step % 97 == 0) ExpectSame(rows, model, "step " + std::to_string(step));
    }
    ExpectSame(rows, model, "at the end");
    EXPECT_TRUE(rows.Fits(10, 1000));
}

}  // namespace
}  // namespace tamsor::document
