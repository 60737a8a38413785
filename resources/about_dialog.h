/* Resource ids of the about box (dialog template 101); shared by the resource script and the shell.
 */
#pragma once

#define IDD_ABOUT 101
#define IDC_ABOUT_ICON 100
#define IDC_ABOUT_PRODUCT 101
#define IDC_ABOUT_VERSION 102
#define IDC_ABOUT_PLATFORM 103
/* The program's own icon (icon resource 1), shown in the about box. */
#define IDI_ABOUT_APP_ICON 1
