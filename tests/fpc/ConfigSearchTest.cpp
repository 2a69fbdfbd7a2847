/*
 * Checks where the search for fpc.cfg looks and that the first existing file wins. One test
 * compares the list of candidate paths as text, the other adds files to a temporary folder and
 * watches the result change.
 */
#include "fpc/ConfigSearch.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

using fpc::ConfigPlaces;

TEST(ConfigSearch, TheCandidatesInTheCompilersOrder) {
  // The last folder of the compiler's path is exchanged for etc: /usr/lib/fpc/3.2.2 leads to
  // /usr/lib/fpc/etc/fpc.cfg.
  ConfigPlaces places{"/work", "/home/j", std::nullopt, "/usr/lib/fpc/3.2.2"};
  EXPECT_EQ(fpc::ConfigCandidates(places), (std::vector<std::string>{"/work/fpc.cfg", "/home/j/.fpc.cfg",
                                                                     "/usr/lib/fpc/etc/fpc.cfg", "/etc/fpc.cfg"}));
  // A set PpcConfigPath takes the place of the candidate beside the compiler, and an empty Home
  // gives none.
  places.PpcConfigPath = "/opt/cfg/";
  places.Home.clear();
  EXPECT_EQ(fpc::ConfigCandidates(places),
            (std::vector<std::string>{"/work/fpc.cfg", "/opt/cfg/fpc.cfg", "/etc/fpc.cfg"}));
}

TEST(ConfigSearch, TheFirstFileFoundIsRead) {
  const TempFolder root;
  ConfigPlaces places{root.Path() + "/work", root.Path() + "/home", std::nullopt, root.Path() + "/lib/3.2.2"};
  // /etc/fpc.cfg lies outside the temporary folder, so a machine that has one finds it here.
  const std::optional<std::string> outside = fpc::FindConfigFile(places);
  EXPECT_TRUE(!outside || *outside == "/etc/fpc.cfg") << *outside;

  // The files are added from the lowest rank to the highest, so each must win over those already
  // there.
  const std::string beside = root.Write("lib/etc/fpc.cfg", "");
  EXPECT_EQ(fpc::FindConfigFile(places), beside);
  places.PpcConfigPath = root.Path() + "/ppc";
  const std::string ppc = root.Write("ppc/fpc.cfg", "");
  EXPECT_EQ(fpc::FindConfigFile(places), ppc);
  root.Write("home/.fpc.cfg/x", ""); // a folder of that name is no configuration
  EXPECT_EQ(fpc::FindConfigFile(places), ppc);
  places.Home = root.Path() + "/other";
  const std::string home = root.Write("other/.fpc.cfg", "");
  EXPECT_EQ(fpc::FindConfigFile(places), home);
  const std::string current = root.Write("work/fpc.cfg", "");
  EXPECT_EQ(fpc::FindConfigFile(places), current);
}

} // namespace
