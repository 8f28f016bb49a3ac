// The RTF writer: the one door through which a conversion's output goes.
//
// Tracked text (fprintRTF, writeRTF) has its braces counted, its control
// words shown to the font monitor and its bytes of 0x80 and above written
// for the input code page; raw text (WriteRtfRaw) was tracked when it was
// made. Everything goes to the innermost output capture, else, while the
// preamble is read, nowhere, else into a buffer that is written to the RTF
// stream in large pieces.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// The RTF output stream, with everything written so far handed to it;
// null when there is none (not yet opened, or closed).
FILE* RtfStream();
// Hands what is written so far to the old stream and makes `stream` the
// RTF output from here on.
void SetRtfStream(FILE* stream);

// Whether the bytes that reach the stream are shown to WatchOutput (bounds.h):
// only the restricted mode watches them.
void WatchRtfOutput(bool watch);

// From true to false: the text written meanwhile outside any capture is
// thrown away (the preamble's, which belongs to no part of the document).
void DiscardRtfOutput(bool discard);

// Formatted RTF text: braces push/pop the font state, control words are shown
// to the font monitor, bytes >= 0x80 are translated for the input code page.
// `format` is a string literal (the build's format checks see to it): what
// it holds is read the first time and kept by its place.
void fprintRTF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same for a text that is already RTF (no formatting step).
void writeRTF(const std::string& text);
// writeRTF for the `length` bytes at `text`, which a NUL follows.
void WriteRtfText(const char* text, size_t length);
// The same for one character: fprintRTF("%c", c), the character loop's.
void WriteRtfChar(char c);

// One character of document text, escaped for RTF, untranslated.
void putRtfChar(char c);
// One character of source text copied as it stands (verbatim, \verb, alltt):
// escaped like putRtfChar, and a byte of 0x80 and above written for the
// input code page, since the RTF reads 8-bit bytes as Windows 1252.
void putRtfSourceChar(char c);

// Writes bytes to the RTF (or the innermost capture) with no tracking at
// all. Text captured earlier was tracked when it was written, so it goes
// back out through this door.
void WriteRtfRaw(const char* text, size_t length);
// Text that the tracking would write as it stands, in one piece: no brace,
// no byte of 0x80 and above, no control word that changes the font, no
// backslash at its end. Written without a look at its bytes, so the font
// monitor's trace of its control words (-d6) is not written either.
void WriteRtfInert(const char* text, size_t length);

// A count that grows with every write holding a byte other than blanks and
// line feeds: equal counts mean nothing visible came in between.
unsigned long long RtfInkCount();

// RTF groups opened and not yet closed through fprintRTF/writeRTF.
int RtfGroupDepth();
// Forgets the groups counted so far (the preamble's are not the body's).
void ResetRtfGroupDepth();
// Drops the UTF-8 character begun and not finished: bytes of text that is
// not the document's (the preamble) must not become a character before it.
void DiscardPendingCharacter();

// Output capture: while active, everything written to the RTF goes into a
// buffer instead of the stream. Captures nest; Pop returns what was captured.
void PushOutputCapture();
// Ends the innermost capture and returns its text (empty when none is open).
std::string PopOutputCapture();
// Whether a capture is open.
bool OutputCaptureActive();

// Holding back: from HoldBackRtf on, what would reach the stream is kept in
// a temporary file (or, see HoldBackInPlace, written on into memory), until
// ReleaseHeldBackRtf writes `first` and then all that was held back. The
// header can so hold a table that the body fills in. HoldBackRtf returns
// false (and holds nothing) when no temporary file can be made;
// ReleaseHeldBackRtf returns false when the held-back text could not be kept
// whole (a full disk), true otherwise, also when none was held.
bool HoldBackRtf();
// The stream writes into `rtf` (or null: it does not): what is held back is
// then written on as it comes, and ReleaseHeldBackRtf inserts `first` where
// holding began, with no second copy of the text.
void HoldBackInPlace(std::string* rtf);
// See HoldBackRtf.
bool ReleaseHeldBackRtf(const std::string& first);
