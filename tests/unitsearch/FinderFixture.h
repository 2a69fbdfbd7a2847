#pragma once

#include "ScriptedFormUser.h"
#include "TempConfigHome.h"
#include "TempFolder.h"
#include "host/Ide.h"
#include "unitsearch/FoundFiles.h"
#include "unitsearch/SearchRun.h"
#include "unitsearch/uUnitFinder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The search dialogs' tests: real folders under a temporary root, a configuration home of
// their own, a headless IDE and a user who answers in the tests' place.
using Found = std::vector<std::pair<std::string, std::string>>;

class FinderFixture : public ::testing::Test {
protected:
  // folder/name under the test's root, with its folders; its full name.
  std::string Touch(const std::string& name, const std::string& text = "unit x;\n") const {
    const std::filesystem::path path = std::filesystem::path(root.Path()) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
  }
  // A folder under the root, as a search folder: with its trailing '/'.
  std::string Folder(const std::string& name) const {
    const std::filesystem::path path = std::filesystem::path(root.Path()) / name;
    std::filesystem::create_directories(path);
    return path.string() + "/";
  }
  void SetLibraryPath(const std::string& path) { ide.SetEnvironmentOption("LibraryPath", path); }

  template <class T = vantor::TFrmUnitFinder> std::unique_ptr<T> Searched() {
    std::unique_ptr<T> finder = vantor::NewFinder<T>(nullptr);
    WaitForSearch(*finder);
    return finder;
  }

  static void WaitForSearch(const vantor::TFrmUnitFinder& finder) {
    QElapsedTimer waited;
    waited.start();
    while (finder.Searching() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_FALSE(finder.Searching()) << "the search did not end";
  }

  static Found FoundOf(const vantor::TFrmUnitFinder& finder) {
    Found found;
    for (int i = 0; i < finder.FoundCount(); ++i) found.emplace_back(finder.FoundName(i), finder.FoundPath(i));
    return found;
  }

  // What the search of plan finds when it runs without a dialog, as the command line runs it.
  static Found CoreFound(const vantor::TSearchPlan& plan) {
    vantor::TFoundFiles found;
    found.Clear(plan.KeepExtension);
    vantor::RunSearch(plan, found, [] { return false; });
    Found listed;
    for (int i = 0; i < found.Count(); ++i) listed.emplace_back(found.Name(i), found.Path(i));
    return listed;
  }

  static std::vector<std::string> Listed(const vantor::TFrmUnitFinder& finder) {
    std::vector<std::string> rows;
    for (int i = 0; i < finder.lbUnits->Count(); ++i) rows.push_back(finder.ListedName(i));
    return rows;
  }

  static void Type(vantor::TFrmUnitFinder& finder, const char* keys) { QTest::keyClicks(finder.edUnitName->Widget(), keys); }

  static std::string TypedPart(const vantor::TFrmUnitFinder& finder) {
    return finder.edUnitName->Text().substr(0, static_cast<std::size_t>(finder.edUnitName->SelStart()));
  }

  const TempConfigHome home;
  const TempFolder root;
  ScriptedFormUser user;
  host::Ide ide{vantor::kDialect};
};

