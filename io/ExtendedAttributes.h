// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A file's extended attributes: its ACL, security label and user attributes.
namespace extendedAttributes {

// Gives the file open as `to` exactly the extended attributes of the file open as `from`, file
// capabilities excepted (a new file must not grant a program's rights, as with setuid); what
// `to` has that `from` lacks, such as an ACL taken over from its folder, goes. False, with errno
// set, when one of them cannot be read, set or removed.
bool copy(int from, int to);

} // namespace extendedAttributes
