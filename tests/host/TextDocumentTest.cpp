/*
 * Exercises a text document that holds its text with CR LF breaks yet gives back the file's bytes
 * with the breaks they came with. The tests load from bytes or from a file in a temporary folder,
 * edit through a writer that is released before the result is looked at, then compare the buffer,
 * the file bytes and the undo state. Offsets passed to a writer count in the CR LF buffer, not in
 * the file. The save tests also watch the file on disk: whether it was written at all, by whom it
 * was last changed, and when staged writes reach it.
 */
#include "host/TextDocument.h"
#include "host/UndoableWriter.h"
#include "rtl/Exceptions.h"
#include "rtl/FileText.h"
#include "rtl/FileWriter.h"
#include "rtl/LineBreaks.h"
#include "pascal/uUsesParser.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using host::LineBreakStyle;
using host::TextDocument;

struct RoundTripCase {
  // Becomes the last part of the test's name, so GoogleTest needs it unique within the suite and
  // made of letters, digits or underscores.
  const char* Name;
  std::string Bytes;
};

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // The length 8 is needed because the literal begins with a NUL: without it the string would be
  // built up to that NUL and add nothing. The tail puts a lone CR and a lone LF next to NULs, then
  // a lone CR, a pair and a lone LF.
  return bytes + std::string("\0\r\0\n\r\r\n\n", 8);
}

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, LoadingAndSavingGivesTheFileBackAndTheBufferHoldsCrLf) {
  const std::string& bytes = GetParam().Bytes;
  TempFolder folder;
  const std::string original = folder.Write("Unit1.pas", bytes);
  TextDocument document;
  document.LoadFromFile(original);
  // The expected buffer comes from the library's own break conversion, so the document must agree
  // with it on odd runs such as CR CR LF as well.
  EXPECT_EQ(document.Text(), rtl::AdjustLineBreaks(bytes));
  EXPECT_EQ(document.FileBytes(), bytes);
  const std::string copy = folder.Path() + "/Copy.pas";
  document.SaveAs(copy);
  EXPECT_EQ(rtl::ReadFileBytes(copy), bytes);
  // Loading the same bytes without a file must end in the same state as loading them from disk.
  TextDocument fromBytes;
  fromBytes.LoadFromBytes(bytes);
  EXPECT_EQ(fromBytes.Text(), document.Text());
  EXPECT_EQ(fromBytes.FileBytes(), bytes);
}

// Breaks of every style in runs of every length, lone CRs and LFs before and after pairs.
std::string MixedBreaks() {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(22);
  const char kinds[] = {'a', 'b', '\r', '\n'};
  std::string bytes;
  // Half of the four kinds are break characters, so pairs, lone breaks and long runs of them all
  // turn up often.
  for (int i = 0; i < 20000; ++i) bytes += kinds[random() % 4];
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Styles, RoundTrip,
    testing::Values(RoundTripCase{"Lf", "unit A;\n\ninterface\nuses B;\n"},
                    RoundTripCase{"CrLf", "unit A;\r\n\r\ninterface\r\n"},
                    RoundTripCase{"Cr", "unit A;\r\rinterface\r"},
                    RoundTripCase{"Mixed", "a\r\nb\nc\rd\n\re\r\r\n\n"},
                    RoundTripCase{"FirstLineDiffers", "unit A;\r\ninterface\nuses B;\nimplementation\nend.\n"},
                    RoundTripCase{"NoFinalBreak", "unit A;\nend."},
                    RoundTripCase{"Empty", ""},
                    RoundTripCase{"OnlyBreaks", "\n\r\n\r"},
                    RoundTripCase{"Binary", AllBytes()}, RoundTripCase{"RandomlyMixed", MixedBreaks()}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.Name); });

// The writer is destroyed on return, so callers see the document with the edit finished. The
// offset counts in Text(), where a break takes two characters whatever it takes in the file.
void InsertAt(TextDocument& document, std::int32_t offset, const std::string& text) {
  auto writer = document.CreateUndoableWriter();
  writer->CopyTo(offset);
  writer->Insert(text);
}

TEST(TextDocument, AnEditInAnLfFileChangesOnlyTheTouchedLine) {
  TextDocument document;
  document.LoadFromBytes("unit A;\ninterface\nuses B;\nimplementation\nend.\n");
  // The offset falls between B and the semicolon. It is 26 in the buffer, but would be 24 in the
  // file, whose two earlier breaks are one byte each; hence the search in Text().
  InsertAt(document, static_cast<std::int32_t>(document.Text().find("B;") + 1), ", C");
  EXPECT_EQ(document.FileBytes(), "unit A;\ninterface\nuses B, C;\nimplementation\nend.\n");
}

TEST(TextDocument, InsertedBreaksTakeTheDominantStyleAndOtherBreaksKeepTheirOwn) {
  TextDocument document;
  document.LoadFromBytes("unit A;\r\ninterface\nconst X = 1;\nimplementation\nend.\n");
  EXPECT_EQ(document.DominantStyle(), LineBreakStyle::Lf);
  // Nine is the length of "interface", so the insertion lands just before that line's own break,
  // which has to stay behind the new text.
  const auto keyword = static_cast<std::int32_t>(document.Text().find("interface") + 9);
  // The three inserted breaks are CR LF as in the buffer, but reach the file as LF, because the
  // file has four LF breaks against one CR LF. The first line keeps its CR LF.
  InsertAt(document, keyword, "\r\n\r\nuses\r\n  Types;");
  EXPECT_EQ(document.FileBytes(), "unit A;\r\ninterface\n\nuses\n  Types;\nconst X = 1;\nimplementation\nend.\n");
}

TEST(TextDocument, DominantStyleIsTheStyleOfMostBreaks) {
  // Text without breaks counts as CR LF, and so does a tie: "a\nb\r\n" has one LF and one CR LF
  // and gives CR LF.
  const struct {
    std::string Bytes;
    LineBreakStyle Expected;
  } cases[] = {{"", LineBreakStyle::CrLf},       {"no break", LineBreakStyle::CrLf},
               {"a\rb\rc\r\n", LineBreakStyle::Cr}, {"a\nb\r\n", LineBreakStyle::CrLf},
               {"a\nb\nc\r", LineBreakStyle::Lf}};
  for (const auto& c : cases) {
    TextDocument document;
    document.LoadFromBytes(c.Bytes);
    EXPECT_EQ(document.DominantStyle(), c.Expected) << testing::PrintToString(c.Bytes);
  }
}

// The buffer gives the scanner CR LF text, so a line comment in an LF file ends where it should.
TEST(TextDocument, ALineCommentInAnLfFileDoesNotHideTheUsesClause) {
  TextDocument document;
  document.LoadFromBytes("unit A;\ninterface\n// helpers\nuses B;\nimplementation\nend.\n");
  std::int32_t interfaceEnd, interfaceUses, implementationEnd, implementationUses;
  pascal::LocateUnitUsesClauses(document.Text(), interfaceEnd, interfaceUses, implementationEnd, implementationUses);
  // Both offsets count in the CR LF buffer, where the clause starts at 32. Were the comment to run
  // on past its line, the scanner would miss the clause.
  EXPECT_EQ(interfaceUses, static_cast<std::int32_t>(document.Text().find("uses")));
}

// What ReadEditorText does: blocks of 4096 until a shorter read.
std::string ReadInBlocks(const TextDocument& document, int& reads) {
  std::string text;
  char block[4096];
  std::int32_t n = 0;
  reads = 0;
  // A full block cannot tell whether more follows, so a text of exactly 8192 characters takes
  // three reads, the last of which returns 0. An empty text still takes one.
  do {
    n = document.GetText(static_cast<std::int32_t>(text.size()), block, sizeof block);
    ++reads;
    // Appends by count, since the block has no terminator and the text may contain NULs.
    text.append(block, static_cast<std::size_t>(n));
  } while (n == static_cast<std::int32_t>(sizeof block));
  return text;
}

TEST(TextDocument, ReaderDeliversTheWholeTextInBlocks) {
  const struct {
    std::size_t Size;
    int Reads;
  } cases[] = {{0, 1}, {1, 1}, {4095, 1}, {4096, 2}, {4097, 2}, {8192, 3}};
  for (const auto& c : cases) {
    std::string bytes(c.Size, 'x');
    // The values written are 0 to 6, never CR or LF, so loading converts nothing and the buffer
    // keeps exactly the size the case asks for.
    for (std::size_t i = 0; i < bytes.size(); i += 97) bytes[i] = static_cast<char>(i % 7); // NULs among them
    TextDocument document;
    document.LoadFromBytes(bytes);
    int reads = 0;
    EXPECT_EQ(ReadInBlocks(document, reads), bytes) << c.Size;
    EXPECT_EQ(reads, c.Reads) << c.Size;
  }
}

TEST(TextDocument, ReaderCopiesNothingOutsideTheText) {
  TextDocument document;
  document.LoadFromBytes("abc");
  char buffer[8] = {};
  EXPECT_EQ(document.GetText(-1, buffer, 8), 0);
  EXPECT_EQ(document.GetText(0, buffer, -1), 0);
  // Offset 3 is the end of the text: a valid place with nothing left to copy, and it returns 0
  // like the offsets beyond it.
  EXPECT_EQ(document.GetText(3, buffer, 8), 0);
  EXPECT_EQ(document.GetText(99, buffer, 8), 0);
  // A request for more than is left is cut down to the rest: from offset 1 of "abc" that is 2
  // characters.
  EXPECT_EQ(document.GetText(1, buffer, 8), 2);
  EXPECT_EQ(std::string(buffer, 2), "bc");
}

// The two together show a rewrite of either kind: renaming a new file over the old one changes the
// inode, writing in place changes the time.
struct FileIdentity {
  ino_t Inode;
  timespec Modified;
};

FileIdentity Identify(const std::string& fileName) {
  struct stat info {};
  // An ASSERT would not compile here, as it returns without a value. If stat fails, the zeroed
  // structure is returned and the test is marked as failed.
  EXPECT_EQ(::stat(fileName.c_str(), &info), 0);
  return {info.st_ino, info.st_mtim};
}

void ExpectUntouched(const std::string& fileName, const FileIdentity& before) {
  const FileIdentity after = Identify(fileName);
  EXPECT_EQ(after.Inode, before.Inode);
  EXPECT_EQ(after.Modified.tv_sec, before.Modified.tv_sec);
  EXPECT_EQ(after.Modified.tv_nsec, before.Modified.tv_nsec);
}

TEST(TextDocument, AFileThatNoEditChangedIsNeverRewritten) {
  TempFolder folder;
  const std::string bytes = "unit A;\ninterface\nuses B;\n";
  const std::string fileName = folder.Write("A.pas", bytes);
  const FileIdentity before = Identify(fileName);
  TextDocument document;
  document.LoadFromFile(fileName);

  EXPECT_FALSE(document.Modified());
  EXPECT_FALSE(document.Save());
  { auto writer = document.CreateUndoableWriter(); writer->CopyTo(10); } // changes nothing
  EXPECT_FALSE(document.CanUndo());
  EXPECT_FALSE(document.Save());

  // Undoing the one edit brings the document back to its loaded state, so Modified is false again
  // without a save.
  InsertAt(document, 3, "X");
  EXPECT_TRUE(document.Modified());
  document.Undo();
  EXPECT_FALSE(document.Modified());
  EXPECT_FALSE(document.Save());

  { // deleting a word and typing it again leaves the file's bytes as they are
    auto writer = document.CreateUndoableWriter();
    writer->CopyTo(5);
    writer->DeleteTo(6);
    writer->Insert("A");
  }
  // The edit counts as a modification although the text is the same again. Save then finds the
  // bytes equal to the file's, writes nothing, returns false and still clears the flag.
  EXPECT_TRUE(document.Modified());
  EXPECT_FALSE(document.Save());
  EXPECT_FALSE(document.Modified());
  ExpectUntouched(fileName, before);
}

TEST(TextDocument, SavingReplacesTheFileAtomicallyAndKeepsItsPermissions) {
  TempFolder folder;
  const std::string fileName = folder.Write("A.pas", "unit A;\nend.\n");
  // A new file usually gets 0644 under the common umask of 022, so 0640 after the save shows that
  // the mode was carried over.
  ASSERT_EQ(::chmod(fileName.c_str(), 0640), 0);
  const FileIdentity before = Identify(fileName);
  TextDocument document;
  document.LoadFromFile(fileName);
  InsertAt(document, 7, " { edited }");

  EXPECT_TRUE(document.Save());
  EXPECT_EQ(rtl::ReadFileBytes(fileName), "unit A; { edited }\nend.\n");
  // The replacement is written while the old file still exists, so the two cannot share an inode
  // number.
  EXPECT_NE(Identify(fileName).Inode, before.Inode) << "written in place instead of renamed over";
  struct stat info {};
  ASSERT_EQ(::stat(fileName.c_str(), &info), 0);
  // The mask drops the file type bits, which st_mode holds along with the permissions.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1)
      << "a temporary file was left behind";
  EXPECT_FALSE(document.Modified());
}

TEST(TextDocument, SavingThroughALinkReplacesTheTargetAndKeepsTheLink) {
  TempFolder folder;
  const std::string target = folder.Write("real/A.pas", "unit A;\n");
  const std::string link = folder.Path() + "/A.pas";
  std::filesystem::create_symlink(target, link);
  TextDocument document;
  document.LoadFromFile(link);
  InsertAt(document, 0, "{x}");
  EXPECT_TRUE(document.Save());
  // Renaming onto the link's own path would put a plain file in its place and leave the target
  // with its old text.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(rtl::ReadFileBytes(target), "{x}unit A;\n");
}

TEST(TextDocument, AFailedSaveRaisesAndNamesTheFile) {
  TempFolder folder;
  TextDocument document;
  document.LoadFromBytes("unit A;\n");
  const std::string fileName = folder.Path() + "/missing/A.pas";
  try {
    document.SaveAs(fileName);
    FAIL() << "no exception";
  } catch (const rtl::Exception& error) {
    EXPECT_NE(error.Message().find(fileName), std::string::npos) << error.Message();
  }
}

} // namespace

namespace {

TEST(TextDocument, AFileChangedOnDiskSinceItWasReadIsNotOverwritten) {
  TempFolder folder;
  const std::string fileName = folder.Write("A.pas", "unit A;\nend.\n");
  TextDocument document;
  document.LoadFromFile(fileName);
  InsertAt(document, 7, " { ours }");
  // Another program writes the file meanwhile, with the same size: only the stamp tells.
  folder.Write("A.pas", "unit B;\nend.\n");
  EXPECT_THROW(document.Save(), rtl::EFileWriteError);
  EXPECT_EQ(rtl::ReadFileBytes(fileName), "unit B;\nend.\n");
  // A refused save must not pass for a finished one: the edit stays in the document and still
  // counts as unsaved.
  EXPECT_TRUE(document.Modified());

  // Once saved here, the file is ours again: later saves go through.
  document.LoadFromFile(fileName);
  // Reloading dropped the refused edit and took the other program's text as the new base, so " {
  // ours }" is absent from the final bytes.
  InsertAt(document, 0, "{1}");
  EXPECT_TRUE(document.Save());
  // This save passes only if the one before it updated what the document knows of the file;
  // otherwise its own write would look like someone else's.
  InsertAt(document, 0, "{2}");
  EXPECT_TRUE(document.Save());
  EXPECT_EQ(rtl::ReadFileBytes(fileName), "{2}{1}unit B;\nend.\n");
}

// A save writes and checks the file's bytes in pieces: a CR LF that a piece's end cuts in two,
// and lone CRs and LFs all through, come back as the file had them.
TEST(TextDocument, ASaveInPiecesGivesBackEveryBreakOfALargeFile) {
  TempFolder folder;
  // The CR is byte 65535 and the LF byte 65536, so a piece of 65536 bytes ends between them.
  std::string bytes = std::string(65535, 'a') + "\r\n";
  while (bytes.size() < 300 * 1024) bytes += MixedBreaks();
  const std::string fileName = folder.Write("A.pas", bytes);
  TextDocument document;
  document.LoadFromFile(fileName);
  InsertAt(document, 1, "{ ours }");
  EXPECT_TRUE(document.Save());
  const std::string expected = "a{ ours }" + bytes.substr(1);
  // Compared inside EXPECT_TRUE so that a failure does not print some 300 KB of text.
  EXPECT_TRUE(rtl::ReadFileBytes(fileName) == expected);
  EXPECT_TRUE(document.FileBytes() == expected);
  EXPECT_TRUE(document.FileUnchanged());
  // The hash taken as the bytes were written is the one a load takes.
  document.Undo();
  // The undo goes back past the saved state, so the text differs from the file once more and the
  // save has to write.
  EXPECT_TRUE(document.Save());
  EXPECT_TRUE(rtl::ReadFileBytes(fileName) == bytes);
}

// A unit of a megabyte, read back in pieces by the save's check: another program's change of
// one byte in its middle that keeps its size and, set back, its time is still caught, and
// edits that cancel out in its last piece leave it as it is.
TEST(TextDocument, AChangeOfOneByteInALargeFileThatKeepsItsSizeAndTimeIsCaught) {
  TempFolder folder;
  std::string bytes = "unit Big;\n\ninterface\n\n";
  for (int i = 0; bytes.size() < (1u << 20); ++i) bytes += "function F" + std::to_string(i) + ": Integer;\n";
  bytes += "end.\n";
  const std::string fileName = folder.Write("Big.pas", bytes);
  TextDocument document;
  document.LoadFromFile(fileName);
  { // typing a letter at the end and taking it back with the delete key
    auto writer = document.CreateUndoableWriter();
    // The buffer ends in "end." and CR LF, six characters, so four from the end is just before the
    // d, giving "enxd.".
    writer->CopyTo(document.Length() - 4);
    writer->Insert("x");
  }
  {
    auto writer = document.CreateUndoableWriter();
    // The text is now one longer, so the x lies between five and four from the end. A second
    // writer takes it out, leaving two edits that cancel out.
    writer->CopyTo(document.Length() - 5);
    writer->DeleteTo(document.Length() - 4);
  }
  const FileIdentity before = Identify(fileName);
  EXPECT_FALSE(document.Save());
  ExpectUntouched(fileName, before);

  InsertAt(document, 0, "{ ours }");
  struct stat old {};
  ASSERT_EQ(::stat(fileName.c_str(), &old), 0);
  std::string theirs = bytes;
  // Picks a digit that differs from the byte already there, so exactly one byte changes and the
  // size stays the same.
  theirs[theirs.size() / 2] = theirs[theirs.size() / 2] == '1' ? '2' : '1';
  folder.Write("Big.pas", theirs);
  // utimensat takes the access time first and the modification time second.
  const struct timespec times[2] = {old.st_atim, old.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, fileName.c_str(), times, 0), 0);
  // Size and modification time match again, so only the content can give the change away.
  EXPECT_FALSE(document.FileUnchanged());
  EXPECT_THROW(document.Save(), rtl::EFileWriteError);
  EXPECT_EQ(rtl::ReadFileBytes(fileName), theirs);

  document.LoadFromFile(fileName);
  EXPECT_TRUE(document.FileUnchanged());
  InsertAt(document, 0, "{ ours }");
  EXPECT_TRUE(document.Save());
  EXPECT_EQ(rtl::ReadFileBytes(fileName), "{ ours }" + theirs);
  EXPECT_TRUE(document.FileUnchanged());
}

} // namespace

namespace {

// Saves within a batch of staged writes: the file changes only on Commit, a second save
// builds on what the first staged, and a batch that goes uncommitted leaves the document
// unsaved, so that a later save writes the file and takes it for unchanged on disk.
TEST(TextDocument, SavesWithinAStagedBatchLandOnCommitOrLeaveTheDocumentUnsaved) {
  TempFolder folder;
  const std::string fileName = folder.Write("A.pas", "unit A;\nend.\n");
  TextDocument document;
  document.LoadFromFile(fileName);
  {
    rtl::TStagedWrites staged;
    InsertAt(document, 0, "{1}");
    EXPECT_TRUE(document.Save());
    InsertAt(document, 0, "{2}");
    EXPECT_TRUE(document.Save());
    // The save counts as done as soon as it is staged, although the next line still finds the old
    // bytes on disk.
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(rtl::ReadFileBytes(fileName), "unit A;\nend.\n");
    staged.Commit();
  }
  EXPECT_EQ(rtl::ReadFileBytes(fileName), "{2}{1}unit A;\nend.\n");
  EXPECT_TRUE(document.FileUnchanged());

  {
    // This batch ends without Commit, so its staged writes are dropped and both saves have to be
    // taken back in the document.
    rtl::TStagedWrites staged;
    InsertAt(document, 0, "{3}");
    EXPECT_TRUE(document.Save());
    InsertAt(document, 0, "{4}");
    EXPECT_TRUE(document.Save());
  }
  EXPECT_TRUE(document.Modified());
  EXPECT_EQ(rtl::ReadFileBytes(fileName), "{2}{1}unit A;\nend.\n");
  // The edits stayed in the text, so this one save writes both {3} and {4}.
  EXPECT_TRUE(document.Save());
  EXPECT_EQ(rtl::ReadFileBytes(fileName), "{4}{3}{2}{1}unit A;\nend.\n");
}

} // namespace

namespace {

// One step of a typing test: what is done to the document.
enum class TypingAct { Type, Continue, AddinWrite, Undo, Save };

// With continues set, the writer asks to join the keystroke before it into one undo step; the
// document may still start a new one.
void TypeAtEnd(TextDocument& document, const std::string& text, bool continues) {
  const auto writer = document.CreateTypingWriter(continues);
  writer->CopyTo(document.Length());
  writer->Insert(text);
}

struct TypingCase {
  const char* Name;
  std::vector<TypingAct> Acts;
  std::size_t Steps;                // the undo steps there are after the acts
  std::vector<std::string> Undoing; // the text after each undo, to the start
};

class TypingRun : public testing::TestWithParam<TypingCase> {};

// Each Type or Continue types one letter at the end; an add-in's write inserts "[w]".
TEST_P(TypingRun, JoinsKeystrokesAndNeverAWritersStep) {
  TempFolder folder;
  const std::string file = folder.Write("Unit1.pas", "x");
  TextDocument document;
  document.LoadFromFile(file);
  // The letter moves on with each keystroke, even after an undo: in AnUndoEndsTheRun a and b are
  // taken back and the next letter is c, giving "xc".
  char letter = 'a';
  for (const TypingAct act : GetParam().Acts) {
    switch (act) {
    case TypingAct::Type: TypeAtEnd(document, std::string(1, letter++), false); break;
    case TypingAct::Continue: TypeAtEnd(document, std::string(1, letter++), true); break;
    case TypingAct::AddinWrite: {
      const auto writer = document.CreateUndoableWriter();
      writer->CopyTo(document.Length());
      writer->Insert("[w]");
      break;
    }
    case TypingAct::Undo: document.Undo(); break;
    case TypingAct::Save: document.Save(); break;
    }
  }
  EXPECT_EQ(document.UndoCount(), GetParam().Steps);
  for (const std::string& expected : GetParam().Undoing) {
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(document.Text(), expected);
  }
  // The listed texts must reach the very first state, with no step left over.
  EXPECT_FALSE(document.CanUndo());
}

using A = TypingAct;
// In the case with a writer between keystrokes, a is one step and "[w]" another. The b asks to
// continue but may not join the writer's step, so it starts a third, which c joins: "xa[w]bc" goes
// back to "xa[w]", "xa" and "x".
INSTANTIATE_TEST_SUITE_P(
    TextDocument, TypingRun,
    testing::Values(TypingCase{"ARunIsOneStep", {A::Type, A::Continue, A::Continue}, 1, {"x"}},
                    TypingCase{"ARunStartsAnewWhereAskedTo", {A::Type, A::Continue, A::Type}, 2, {"xab", "x"}},
                    TypingCase{"AWriterBetweenKeystrokesIsAStepOfItsOwn",
                               {A::Type, A::AddinWrite, A::Continue, A::Continue},
                               3,
                               {"xa[w]", "xa", "x"}},
                    TypingCase{"NoKeystrokeJoinsAWritersStep", {A::AddinWrite, A::Continue}, 2, {"x[w]", "x"}},
                    TypingCase{"AnUndoEndsTheRun", {A::Type, A::Continue, A::Undo, A::Continue}, 1, {"x"}},
                    TypingCase{"ASaveEndsTheRun", {A::Type, A::Save, A::Continue}, 2, {"xa", "x"}}),
    [](const testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.Name); });

TEST(TextDocument, UndoingKeystrokesTypedAfterASaveComesBackUnmodified) {
  TempFolder folder;
  const std::string file = folder.Write("Unit1.pas", "x");
  TextDocument document;
  document.LoadFromFile(file);
  TypeAtEnd(document, "a", false);
  ASSERT_TRUE(document.Save());
  // It asks to continue, but the save has ended the run, so b starts a new step and c joins it.
  // One undo removes both and lands on the saved "xa"; had b joined a, it would go back to "x".
  TypeAtEnd(document, "b", true);
  TypeAtEnd(document, "c", true);
  EXPECT_TRUE(document.Modified());
  document.Undo();
  EXPECT_EQ(document.Text(), "xa");
  EXPECT_FALSE(document.Modified());
  EXPECT_FALSE(document.Save());
}

} // namespace
