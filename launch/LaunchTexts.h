// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The launch commands' own texts: fixed command lines, file names, aliases and the dialog's
// filter, written exactly as the commands use them.
namespace launchTexts {

inline constexpr char emptyContainer[] = "Operation not allowed on an empty OLE container";

// Know Files Run: the aliases of each group, compared exactly.
inline constexpr const char* totalCommanderAliases[] = {"tcmd", "total commander", "totalcmd"};
inline constexpr const char* notepadAliases[] = {"notepad", "ntpd", "np"};
inline constexpr const char* wordpadAliases[] = {"wordpad", "wrpd", "wp"};
inline constexpr const char* wordAliases[] = {"word", "microsoft word", "msword", "winword"};

inline constexpr char totalCommander[] = "c:\\totalcmd\\totalcmd.exe";
inline constexpr char wordpad[] = "c:\\windows\\system32\\dllcache\\wordpad.exe";
inline constexpr char word[] = "c:\\progra~1\\microsoft office\\office\\winword.exe";

// Run a Files Windows Directory: the folder before the typed name, the extension after it.
inline constexpr char systemFolder[] = "c:\\windows\\system32\\";
inline constexpr char programExtension[] = ".exe";

// Other File Running
inline constexpr char openDialog4Filter[] = "Batch Files|*.exe;*.com;*.bat";
inline constexpr char openDialog4DefaultExt[] = "";

// Connect To Web: the browser, then one space and the primary field's text.
inline constexpr char browser[] = "c:\\progra~1\\intern~1\\iexplore.exe";
// Online Contact
inline constexpr char contactPage[] = "index.html";
// Word Generator
inline constexpr char wordGenerator[] = "d.master_data";

// The stored package objects, as resources.
inline constexpr char launchSlotObject[] = ":/launch/OleContainer1.bdoc";
inline constexpr char contactObject[] = ":/launch/OleContainer2.bdoc";

} // namespace launchTexts
