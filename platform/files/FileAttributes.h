#pragma once

/// The entry may not be written (owner-write permission clear).
constexpr unsigned kAttributeReadOnly = 0x01;
/// The entry is hidden (its name begins with a dot).
constexpr unsigned kAttributeHidden = 0x02;
/// The entry belongs to the operating system (never set on this platform).
constexpr unsigned kAttributeSystem = 0x04;
/// The entry is a directory.
constexpr unsigned kAttributeDirectory = 0x10;
/// The entry is a regular file.
constexpr unsigned kAttributeArchive = 0x20;
