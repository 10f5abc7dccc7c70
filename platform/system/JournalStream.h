#pragma once

/// Priorities of the systemd journal, as a line written to a journal stream may begin with them.
inline constexpr int kJournalError = 3;
inline constexpr int kJournalWarning = 4;

/// Whether the descriptor is the journal's stream: the variable JOURNAL_STREAM that systemd
/// sets ("DEVICE:INODE") names the very file the descriptor is open on. A terminal or a file
/// the output was redirected to is not, even when the variable was inherited.
bool IsJournalStream(int fd);

/// "<N>" when fd is the journal's stream, so that the line it begins gets priority N there;
/// "" otherwise.
const char* JournalPrefix(int priority, int fd);

/// JournalPrefix for standard error.
const char* StandardErrorPrefix(int priority);

/// "\r" and the erase-line sequence when standard error is a terminal, "" otherwise: written
/// before lines of their own, they take the row of a status line drawn there instead of being
/// appended to it.
const char* StandardErrorLineStart();
