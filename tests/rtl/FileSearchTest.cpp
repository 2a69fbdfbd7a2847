/*
 * Checks the folder listing, mask matching and path expansion of rtl against real files, folders,
 * links and a FIFO in temporary folders. Many listing tests share UnitFolder, whose entries differ
 * in kind and letter case, and a listing is read until ENOENT ends it. TFolderNames is held
 * against that same listing and against the identities FolderIdOf gives, MatchesMask against a
 * slow recursive matcher. Steps that give up root or remove the current folder run in a child
 * process, whose exit code says what went wrong.
 */
#include "rtl/FileSearch.h"

#include "ChildProcess.h"
#include "TempFolder.h"
#include "TmpfsMount.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A folder of Pascal sources with the kinds of entries a listing meets.
class UnitFolder {
public:
  // The files of the loop hold the six bytes of "unit;\n", which the size checks count on. The
  // last name is one accented letter in two bytes, so a mask with a single '?' tells characters
  // from bytes.
  UnitFolder() {
    for (const char* name : {"Unit1.pas", "UNIT2.PAS", "unit3.Pas", "Unit10.pas", "readme.txt", "noext", ".hidden.pas",
                             "\xC3\xA9.pas"})
      FFolder.Write(name, "unit;\n");
    FFolder.Write("Sub/Inner.pas", "unit Inner;\n");
    // A folder whose own name matches "*.pas": only the attributes asked for can keep it out of a
    // listing.
    FFolder.Write("sub.pas/Keep.pas", "unit Keep;\n");
    Link("Unit1.pas", "link.pas");
    Link("Sub", "dirlink");
    Link("Missing.pas", "dangling.pas");
    if (::mkfifo(Path("fifo.pas").c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
  }

  // Without a name the path ends in a slash, which FindFirst is given as a folder with an empty
  // mask.
  std::string Path(const std::string& name = "") const { return FFolder.Path() + "/" + name; }
  const TempFolder& Folder() const { return FFolder; }

private:
  void Link(const char* target, const char* name) const {
    if (::symlink(target, Path(name).c_str()) != 0) throw std::runtime_error("symlink failed");
  }

  TempFolder FFolder;
};

// The names a listing gives, sorted; the error that ended it must be ENOENT.
Names Listing(const std::string& path, int attributes) {
  Names names;
  rtl::TSearchRec searchRec;
  // ENOENT stands both for no match at all and for the end, so a mask that matches nothing skips
  // the loop and gives an empty list.
  int result = rtl::FindFirst(path, attributes, searchRec);
  while (result == 0) {
    names.push_back(searchRec.Name);
    result = rtl::FindNext(searchRec);
  }
  rtl::FindClose(searchRec);
  EXPECT_EQ(result, ENOENT) << path;
  std::sort(names.begin(), names.end());
  return names;
}

// The order is by bytes: "Unit1.pas", "UNIT2.PAS", "unit3.Pas" become "UNIT2.PAS", "Unit1.pas",
// "unit3.Pas", because 'N' comes before 'n'. Expected names pass through it to meet the order
// Listing gives.
Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FindFirst, ListsTheNamesThatMatchTheMaskWithTheAttributesAskedFor) {
  const UnitFolder folder;
  // Links to files count as plain entries here, even the one that leads nowhere: they are listed
  // with no attribute asked for.
  const Names plainSources = {"Unit1.pas", "UNIT2.PAS", "unit3.Pas", "Unit10.pas", "link.pas", "dangling.pas",
                              "\xC3\xA9.pas"};
  const auto with = [&](Names more) {
    more.insert(more.end(), plainSources.begin(), plainSources.end());
    return Sorted(more);
  };
  // In these cases the attributes add kinds of entries and take no plain file away: faDirectory
  // adds "sub.pas", while faReadOnly and faArchive add nothing. "dirlink" comes with the folders
  // because it leads to one. "*.*" also gives "noext", though that name has no dot.
  const struct {
    const char* mask;
    int attributes;
    Names names;
  } cases[] = {
      {"*.pas", 0, Sorted(plainSources)},
      {"*.PAS", 0, Sorted(plainSources)},
      {"unit?.pas", 0, Sorted({"Unit1.pas", "UNIT2.PAS", "unit3.Pas"})},
      {"?.pas", 0, {"\xC3\xA9.pas"}},
      {"UNIT1.PAS", 0, {"Unit1.pas"}},
      {"*.pas", rtl::faDirectory, with({"sub.pas"})},
      {"*.pas", rtl::faHidden, with({".hidden.pas"})},
      {"*.pas", rtl::faSysFile, with({"fifo.pas"})},
      {"*.pas", rtl::faAnyFile, with({"sub.pas", ".hidden.pas", "fifo.pas"})},
      {"*.pas", rtl::faReadOnly | rtl::faArchive, Sorted(plainSources)},
      {"*", rtl::faDirectory, with({"readme.txt", "noext", "Sub", "sub.pas", "dirlink"})},
      {"*.*", 0, with({"readme.txt", "noext"})},
      {"*.dpr", rtl::faAnyFile, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Listing(folder.Path(c.mask), c.attributes), c.names) << c.mask << " with " << c.attributes;
  }
}

TEST(FindFirst, GivesEachEntrysAttributesSizeAndTime) {
  const UnitFolder folder;
  folder.Folder().Write("Big.pas", std::string(1234, 'x'));
  const struct {
    // The name serves as its own mask, so each search finds one entry and the FindNext after it
    // must end the listing.
    const char* name;
    int attr;
    // A link gives the size of the file it leads to: 6 for link.pas, where the link itself would
    // have the 9 bytes of "Unit1.pas".
    std::int64_t size; // -1: not checked
  } cases[] = {
      {"Big.pas", 0, 1234},
      {"sub.pas", rtl::faDirectory, -1},
      {".hidden.pas", rtl::faHidden, 6},
      {"link.pas", rtl::faSymLink, 6},
      {"dirlink", rtl::faSymLink | rtl::faDirectory, -1},
      {"dangling.pas", rtl::faSymLink, -1},
      {"fifo.pas", rtl::faSysFile, 0},
  };
  for (const auto& c : cases) {
    rtl::TSearchRec searchRec;
    ASSERT_EQ(rtl::FindFirst(folder.Path(c.name), rtl::faAnyFile, searchRec), 0) << c.name;
    EXPECT_EQ(searchRec.Name, c.name);
    EXPECT_EQ(searchRec.Attr, c.attr) << c.name;
    if (c.size >= 0) {
      EXPECT_EQ(searchRec.Size, c.size) << c.name;
    }
    EXPECT_EQ(rtl::FindNext(searchRec), ENOENT) << c.name;
  }
  struct stat info {};
  ASSERT_EQ(::stat(folder.Path("Big.pas").c_str(), &info), 0);
  rtl::TSearchRec searchRec;
  ASSERT_EQ(rtl::FindFirst(folder.Path("big.PAS"), 0, searchRec), 0);
  // The time is that of the last change in whole seconds; the nanoseconds of st_mtim are left out
  // of the comparison.
  EXPECT_EQ(searchRec.Time, static_cast<std::int64_t>(info.st_mtim.tv_sec));
}

TEST(FindFirst, AFolderThatCannotBeListedGivesItsErrorCode) {
  const UnitFolder folder;
  rtl::TSearchRec searchRec;
  EXPECT_EQ(rtl::FindFirst(folder.Path("Missing/*.pas"), rtl::faAnyFile, searchRec), ENOENT);
  EXPECT_EQ(rtl::FindFirst(folder.Path("Unit1.pas/*.pas"), rtl::faAnyFile, searchRec), ENOTDIR);
  EXPECT_EQ(rtl::FindNext(searchRec), EBADF) << "no listing is open after a failed FindFirst";
  EXPECT_EQ(rtl::FindFirst(folder.Path(""), rtl::faAnyFile, searchRec), ENOENT) << "an empty mask matches nothing";
}

// Root reads every folder; the user nobody (65534) does not.
TEST(FindFirst, AFolderTheUserMayNotReadGivesEaccesAndFilesHeMayNotWriteAreReadOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to look at the folder as another user";
  const UnitFolder folder;
  // The other user must be able to pass through this folder, or the two files inside would be out
  // of his reach as well.
  ASSERT_EQ(::chmod(folder.Folder().Path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(folder.Path("Closed").c_str(), 0000), 0);
  ASSERT_EQ(::chmod(folder.Path("Closed").c_str(), 0000), 0);
  const std::string open = folder.Folder().Write("Open.pas", "unit Open;\n");
  ASSERT_EQ(::chmod(open.c_str(), 0666), 0);
  // Giving up root cannot be undone, so it happens in a child and the test process stays root for
  // the last check.
  const std::string ended = RunInChild([&] {
    // The groups and the group id go first: once setuid has dropped root, the process may no
    // longer change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return 3;
    rtl::TSearchRec searchRec;
    const int closed = rtl::FindFirst(folder.Path("Closed/*"), rtl::faAnyFile, searchRec);
    if (closed != EACCES) {
      std::fprintf(stderr, "closed folder: %d\n", closed);
      return 1;
    }
    // A read-only file is listed although faReadOnly was not asked for, and Attr then says what
    // this user may do.
    const bool unit1ReadOnly = rtl::FindFirst(folder.Path("Unit1.pas"), 0, searchRec) == 0 &&
                               searchRec.Attr == rtl::faReadOnly;
    const bool openWritable = rtl::FindFirst(folder.Path("Open.pas"), 0, searchRec) == 0 && searchRec.Attr == 0;
    return unit1ReadOnly && openWritable ? 0 : 2;
  });
  EXPECT_EQ(ended, "exit 0") << "exit 1: the closed folder was listed, exit 2: wrong read-only attribute, "
                                "exit 3: no other user";
  rtl::TSearchRec searchRec;
  // The same file that was read-only for the other user: the attribute depends on who asks, not on
  // the file alone.
  ASSERT_EQ(rtl::FindFirst(folder.Path("Unit1.pas"), 0, searchRec), 0);
  EXPECT_EQ(searchRec.Attr, 0) << "root may write it";
}

TEST(FindFirst, EntriesThatGoWhileTheFolderIsListedArePassedOver) {
  TempFolder folder;
  for (const char* name : {"A.pas", "B.pas", "C.pas", "D.pas"}) folder.Write(name, "unit;\n");
  rtl::TSearchRec searchRec;
  ASSERT_EQ(rtl::FindFirst(folder.Path() + "/*.pas", 0, searchRec), 0);
  // Which name comes first is up to the file system, so the loop below spares whichever it was and
  // removes the other three.
  const std::string first = searchRec.Name;
  // The listing has read every name already; the files behind them go now.
  for (const char* name : {"A.pas", "B.pas", "C.pas", "D.pas"}) {
    if (name != first) {
      ASSERT_EQ(::unlink((folder.Path() + "/" + name).c_str()), 0);
    }
  }
  EXPECT_EQ(rtl::FindNext(searchRec), ENOENT) << searchRec.Name;
  EXPECT_EQ(searchRec.Name, first);
}

TEST(FolderNames, ReadsTheNamesFindFirstListsInTheSameOrder) {
  const UnitFolder folder;
  Names listed;
  rtl::TSearchRec searchRec;
  for (int found = rtl::FindFirst(folder.Path("*"), rtl::faAnyFile, searchRec); found == 0;
       found = rtl::FindNext(searchRec))
    listed.push_back(searchRec.Name);
  rtl::TFolderNames names;
  ASSERT_EQ(names.Read(folder.Path()), 0);
  Names read;
  for (std::size_t i = 0; i < names.Count(); ++i) {
    read.emplace_back(names.Name(i));
    // MayBeFolder must not deny a folder or a link to one; its answer for the other entries is not
    // checked.
    if (read.back() == "Sub" || read.back() == "sub.pas" || read.back() == "dirlink") {
      EXPECT_TRUE(names.MayBeFolder(i)) << read.back();
    }
  }
  EXPECT_EQ(read, listed);

  TempFolder small;
  small.Write("Only.pas", "unit Only;\n");
  ASSERT_EQ(names.Read(small.Path()), 0);
  ASSERT_EQ(names.Count(), 1u) << "nothing is left of the folder read before";
  EXPECT_EQ(names.Name(0), "Only.pas");
  // A failed read empties the object as well, so the names of the folder before cannot be taken
  // for this one's.
  EXPECT_EQ(names.Read(folder.Path("Missing")), ENOENT);
  EXPECT_EQ(names.Count(), 0u);
  EXPECT_EQ(names.Read(folder.Path("Unit1.pas")), ENOTDIR);
}

// A folder is known by the folder opened, not by its parent's entry: the entry of a mount
// point holds the covered folder's inode and the parent's device. Links are looked up while
// their folder is read, when asked, and lead to the folder's own identity.
TEST(FolderNames, AFolderIsKnownByTheFolderOpenedAlsoBeyondAMountPoint) {
  const TmpfsMount mount(1 << 20);
  if (!mount.Mounted()) GTEST_SKIP() << mount.Error();
  ASSERT_EQ(::mkdir((mount.Path() + "/inner").c_str(), 0755), 0);
  const TempFolder links;
  ASSERT_EQ(::symlink(mount.Path().c_str(), (links.Path() + "/mounted").c_str()), 0);
  ASSERT_EQ(::symlink((links.Path() + "/gone").c_str(), (links.Path() + "/dangling").c_str()), 0);
  // Leads to the same folder as "mounted", so only the leading dot can explain the different
  // answer below.
  ASSERT_EQ(::symlink(mount.Path().c_str(), (links.Path() + "/.hidden").c_str()), 0);

  const std::string parent = mount.Path().substr(0, mount.Path().rfind('/'));
  const std::string name = mount.Path().substr(parent.size() + 1);
  rtl::TFolderNames names;
  ASSERT_EQ(names.Read(parent, true), 0);
  std::size_t entry = names.Count();
  for (std::size_t i = 0; i < names.Count(); ++i)
    if (names.Name(i) == name) entry = i;
  ASSERT_LT(entry, names.Count());
  EXPECT_TRUE(names.MayBeFolder(entry));
  EXPECT_FALSE(names.LinkedFolderId(entry)) << "a folder's entry is not looked up";
  // Taken as a copy before the next Read, which puts another folder's identity in its place.
  const std::optional<rtl::TFileId> parentId = names.FolderId();

  ASSERT_EQ(names.Read(mount.Path(), true), 0);
  ASSERT_TRUE(names.FolderId());
  EXPECT_EQ(names.FolderId(), rtl::FolderIdOf(mount.Path()));
  EXPECT_NE(names.FolderId()->Device, parentId->Device) << "the mounted file system's device";

  ASSERT_EQ(names.Read(links.Path(), true), 0);
  for (std::size_t i = 0; i < names.Count(); ++i) {
    if (names.Name(i) == "mounted") {
      EXPECT_TRUE(names.MayBeFolder(i));
      EXPECT_EQ(names.LinkedFolderId(i), rtl::FolderIdOf(mount.Path()));
    } else if (names.Name(i) == "dangling") {
      EXPECT_FALSE(names.MayBeFolder(i)) << "looked up: it leads to no folder";
    } else {
      EXPECT_TRUE(names.MayBeFolder(i)) << "a hidden link is not looked up";
      EXPECT_FALSE(names.LinkedFolderId(i));
    }
  }
}

// A folder that may not be read keeps its identity; one that is not there has none.
TEST(FolderNames, AFolderThatCannotBeReadIsStillKnown) {
  const TempFolder folder;
  ASSERT_EQ(::mkdir((folder.Path() + "/shut").c_str(), 0), 0);
  rtl::TFolderNames names;
  // The slash at the end must not change which folder is known: the identity is compared with that
  // of the path without it.
  const int error = names.Read(folder.Path() + "/shut/");
  if (::geteuid() != 0) {
    EXPECT_EQ(error, EACCES) << "root may read it";
  }
  EXPECT_EQ(names.FolderId(), rtl::FolderIdOf(folder.Path() + "/shut"));
  EXPECT_EQ(names.Read(folder.Path() + "/none/"), ENOENT);
  EXPECT_FALSE(names.FolderId());
  ::chmod((folder.Path() + "/shut").c_str(), 0755);
}

// The obvious matcher: characters as the fast one counts them, '*' tried at every length.
std::vector<std::string> Characters(const std::string& text) {
  // Splits the text into one string for each character, so SlowMatch can compare whole entries.
  // "\xC3\xA9" gives one entry, "\xC3" followed by "a" gives two, and a lone "\xA9" gives one.
  std::vector<std::string> result;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const auto c = static_cast<unsigned char>(text[i]);
    // The alphabet below holds only two-byte sequences and stray bytes.
    if (c >= 0xC2 && c <= 0xDF && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
      length = 2;
    result.push_back(text.substr(i, length));
    i += length;
  }
  return result;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Tells whether the characters from n on match the mask from m on. For "ab" and "*b" the star
// first takes nothing and 'b' fails against 'a'; then it takes 'a', 'b' matches and both end
// together.
bool SlowMatch(const std::vector<std::string>& name, std::size_t n, const std::vector<std::string>& mask,
               std::size_t m) {
  if (m == mask.size()) return n == name.size();
  if (mask[m] == "*") {
    for (std::size_t k = n; k <= name.size(); ++k)
      if (SlowMatch(name, k, mask, m + 1)) return true;
    return false;
  }
  // Comes after the star, which may match an empty rest; any other entry needs a character.
  if (n == name.size()) return false;
  if (mask[m] != "?" && Lower(mask[m]) != Lower(name[n])) return false;
  return SlowMatch(name, n + 1, mask, m + 1);
}

TEST(MatchesMask, AgreesWithTheObviousMatcherOnRandomNamesAndMasks) {
  // The last two parts are halves of a character: drawn one after the other they join into
  // "\xC3\xA9", apart they are stray bytes.
  const std::vector<std::string> nameParts = {"a", "A", "b", ".", "\xC3\xA9", "\xC3\x89", "\xC3", "\xA9"};
  std::vector<std::string> maskParts = nameParts;
  // Listed twice to be drawn more often: 4 of the 12 parts are now wildcards.
  maskParts.insert(maskParts.end(), {"*", "*", "?", "?"});
  std::mt19937 random(20240611);
  const auto text = [&](const std::vector<std::string>& parts, std::size_t most) {
    std::string result;
    const std::size_t count = random() % (most + 1);
    for (std::size_t i = 0; i < count; ++i) result += parts[random() % parts.size()];
    return result;
  };
  int matches = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string name = text(nameParts, 7);
    const std::string mask = text(maskParts, 6);
    const bool expected = SlowMatch(Characters(name), 0, Characters(mask), 0);
    ASSERT_EQ(rtl::MatchesMask(name, mask), expected) << "name \"" << name << "\" mask \"" << mask << '"';
    matches += expected;
  }
  EXPECT_GT(matches, 1000) << "the random cases hardly ever match; they prove little";
}

TEST(MatchesMask, NamedCases) {
  const struct {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"SysUtils.pas", "*.PAS", true},
      {"SysUtils.pas", "sysutils.pas", true},
      {"SysUtils.pas", "*.pa", false},
      {"Unit10.pas", "Unit?.pas", false},
      {"Makefile", "*.*", false}, // only FindFirst reads "*.*" as every name
      {"\xC3\xA9.pas", "?.pas", true},
      {"\xC3\x89.pas", "\xC3\xA9.pas", false}, // no folding beyond ASCII
      {"", "*", true},
      {"", "?", false},
      {"a*b", "a*b", true},
  };
  for (const auto& c : cases) EXPECT_EQ(rtl::MatchesMask(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
}

// Runs in the current folder that the test sets and gives it back after.
class InFolder {
public:
  explicit InFolder(const std::string& folder) : FSaved(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(FSaved); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

private:
  std::filesystem::path FSaved;
};

TEST(ExpandFileName, ResolvesDotsByTheNamesAgainstTheCurrentFolder) {
  TempFolder root;
  root.Write("work/project/keep", "");
  const std::string work = root.Path() + "/work";
  const std::string project = work + "/project";
  // A link that leads elsewhere: ".." after it is taken lexically, not from where it leads.
  ASSERT_EQ(::symlink("/usr/share", (project + "/elsewhere").c_str()), 0);
  // Declared after root, so it is destroyed first and the process has left the folder by the time
  // root goes.
  const InFolder inProject(project);
  const std::string current = std::filesystem::current_path().string();
  // The expected paths are built from root.Path(), so they hold only if the current folder is
  // given under the same name.
  ASSERT_EQ(current, project) << "the temporary folder lies behind a link";
  // A slash at the end is kept: "/src/lib/../" gives "/src/" but "/src/lib/.." gives "/src". Going
  // up stops at the root. With work/project as the current folder, "../other/./Unit2.pas" drops
  // "project" and "." and gives work/other/Unit2.pas.
  const struct {
    std::string path;
    std::string expanded;
  } cases[] = {
      {"", ""},
      {"/", "/"},
      {"/src/lib/../rtl/Unit1.pas", "/src/rtl/Unit1.pas"},
      {"/src/./lib/", "/src/lib/"},
      {"/src/lib/..", "/src"},
      {"/src/lib/../", "/src/"},
      {"/src/lib/.", "/src/lib"},
      {"/../etc", "/etc"},
      {"//src///lib", "/src/lib"},
      {"Unit1.pas", project + "/Unit1.pas"},
      {"./Unit1.pas", project + "/Unit1.pas"},
      {".", project},
      {"..", work},
      {"../other/./Unit2.pas", work + "/other/Unit2.pas"},
      {"../../../../../../../../../..", "/"},
      {"elsewhere/..", project},
      {"lib/", project + "/lib/"},
  };
  for (const auto& c : cases) EXPECT_EQ(rtl::ExpandFileName(c.path), c.expanded) << '"' << c.path << '"';
}

TEST(ExpandFileName, ARelativePathWithoutACurrentFolderIsRefused) {
  TempFolder root;
  root.Write("gone/keep", "");
  const std::string gone = root.Path() + "/gone";
  const std::string ended = RunInChild([&] {
    // The child enters the folder first and then removes it, which leaves the process with a
    // current folder that no longer has a path.
    if (::chdir(gone.c_str()) != 0 || ::unlink("keep") != 0 || ::rmdir(gone.c_str()) != 0) return 3;
    if (rtl::ExpandFileName("/src/../lib") != "/lib") return 2;
    try {
      rtl::ExpandFileName("Unit1.pas");
    } catch (const rtl::Exception& e) {
      const bool named = std::string(e.Message()).find("\"Unit1.pas\"") != std::string::npos;
      if (!named) std::fprintf(stderr, "%s\n", e.what());
      return named ? 0 : 1;
    }
    return 4;
  });
  EXPECT_EQ(ended, "exit 0") << "exit 1: the message names no path, exit 2: an absolute path failed, exit 3: set-up, "
                                "exit 4: nothing raised";
}

} // namespace
