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

// The question before a save replaces a file the list is not (this program's own words): %1 is
// the file's full name; for a partial read %2 the lines read, %3 what ended the read and %4 the
// file's size.
inline constexpr char readInPart[] =
    "%1 was read only in part: the list holds its first %2 lines (%3), of a file of %4 bytes. "
    "Saving now replaces the whole file with them. Replace it?";
inline constexpr char readCancelled[] = "the reading was cancelled";
inline constexpr char readListFull[] = "the list was full";
inline constexpr char readTextEnded[] = "a NUL byte ended the text";
inline constexpr char readFailed[] =
    "%1 could not be read whole: reading it failed part-way, and the list holds none of its "
    "lines. Saving now replaces the whole file with the list. Replace it?";
inline constexpr char changedOnDisk[] =
    "%1 changed on disk since this window last read or wrote it: another window or program "
    "wrote it. Saving now replaces it with this window's list, and what they wrote is lost. "
    "Replace it?";
inline constexpr char appearedOnDisk[] =
    "%1 was not there when this window looked, and another window or program has written it "
    "since. Saving now replaces it with this window's list. Replace it?";
inline constexpr char vanishedFromDisk[] =
    "%1 was removed since this window last read or wrote it. Saving now writes it anew with "
    "this window's list. Write it?";

} // namespace listTexts
