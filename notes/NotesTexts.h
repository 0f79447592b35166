// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of the notes commands, word for word.
namespace notesTexts {

// The file dialogs: filters in the form "Description|*.a;*.b|Description|*.c", default
// extension settings as patterns.
inline constexpr char openDialog2Filter[] =
    "Text Files|*.txt;*.rtf;*.nfo;*.inf;*.cfg;*.ini;*.wri;*.doc;*.dok;*.notes;*.not;*.bat;*.bak";
inline constexpr char openDialog2DefaultExt[] = "*.rtf";
inline constexpr char saveDialog2Filter[] =
    "Rich Text File|*.rtf|Text file|*.txt|Info File|*.inf|Nfo File|*.nfo|All Files|*.*";
inline constexpr char saveDialog2DefaultExt[] = "*.rtf";

inline constexpr char failedToLoadStream[] = "Failed to Load Stream";
inline constexpr char failedToSaveStream[] = "Failed to Save Stream";

} // namespace notesTexts
