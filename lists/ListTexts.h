// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of the list commands, word for word (runs of blanks and misspellings included).
namespace listTexts {

// The data take and the new data take ask with the prompt.
inline constexpr char dataTakeCaption[] = "Data Take";
inline constexpr char newDataTakeCaption[] = "New Data Take";
inline constexpr char primaryLabel[] = "Field(1)";
inline constexpr char secondaryLabel[] = "Field(2)";

// The question before both lists are emptied and saved.
inline constexpr char deleteAllCaption[] = "Delete All Data Throughout...";
inline constexpr char deleteAllQuestion[] = "Are You Sure...";

// What the Step commands put at the caret.
inline constexpr char stepBlank[] = " ";

// Stands before the secondary text of each pair recorded in the staging buffer.
inline constexpr char translateMarker[] = "<<<<TRANSLATE>>>  ";

// The staging buffer's files, resolved in the working directory at each use.
inline constexpr char actualFile[] = "Actual.log";
inline constexpr char bothFile[] = "Both.log";

// The file dialogs of the import and export commands: filters in the form
// "Description|*.a;*.b|Description|*.c", default extension settings as patterns.
inline constexpr char openDialog1Filter[] =
    "List Files...|*.lst;*.txt;*.text;*.ini;*.inf;*.cfg;*.qls;*.list;*.info;*.spf;*.htm;*.html;"
    "*.php;*.primary;*.config;*.log;*.bat;*.bak;*.rtf;*.nfo;*.dok;*.lso;*.def;*.des;*.describe;"
    "*.write;*.wri;*.als;*.ls_;*.rep;*.report;*.jou;*.journalist;*.qp;*.qrp";
inline constexpr char openDialog1DefaultExt[] = "*.log";
inline constexpr char saveDialog1Filter[] = "List Files...|*.lst|Log File|*.log|Text File|*.txt|"
                                            "Ini File|*.ini|Info File|*.inf|Nfo File|*.nfo|"
                                            "All Files|*.*";
inline constexpr char saveDialog1DefaultExt[] = "*.log;*.lst";
inline constexpr char openDialog3Filter[] = "Log File|*.log";
inline constexpr char openDialog3DefaultExt[] = "*.log";
inline constexpr char saveDialog3Filter[] = "Log File|*.log";
inline constexpr char saveDialog3DefaultExt[] = "*.log";

} // namespace listTexts
