/*
 * Edits three stored environment options and hands them to the running IDE. The constructor reads
 * the stored texts into FShown and fills the fields from them; OK runs accept, which closes the
 * dialog only when Apply reports no problem. Apply compares the fields with FShown, stores the
 * differences first and updates the IDE afterwards. Cancel goes to reject and applies nothing.
 */
#include "EnvironmentDialog.h"

#include "host/EnvironmentOptions.h"
#include "host/Ide.h"
#include "rtl/Exceptions.h"
#include "rtl/QtStrings.h"
#include "vcl/Dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// The order is shared with FShown and with the values in Apply, which are matched by index alone.
constexpr const char* kNames[] = {"LibraryPath", "BrowsingPath", "RightMargin"};

} // namespace

EnvironmentDialog::EnvironmentDialog(host::Ide& ide, QWidget* parent)
    : QDialog(parent), FIde(ide), FLibraryPath(new QLineEdit(this)), FBrowsingPath(new QLineEdit(this)),
      FRightMargin(new QSpinBox(this)) {
  setWindowTitle("Environment Options");
  setObjectName("EnvironmentDialog");
  const host::EnvironmentOptions stored = host::EnvironmentOptions::Read();
  for (int i = 0; i < 3; ++i)
    FShown[i] = stored.Value(kNames[i]).Text;
  FLibraryPath->setObjectName("LibraryPath");
  FBrowsingPath->setObjectName("BrowsingPath");
  FRightMargin->setObjectName("RightMargin");
  FLibraryPath->setText(rtl::ToQString(FShown[0]));
  FBrowsingPath->setText(rtl::ToQString(FShown[1]));
  // The range comes before the value, since a spin box cuts a value to its current range, by
  // default 0 to 99: a margin of 120 would otherwise become 99.
  FRightMargin->setRange(1, host::EnvironmentOptions::kMaxRightMargin);
  FRightMargin->setValue(std::stoi(FShown[2]));
  FLibraryPath->setMinimumWidth(420);
  FLibraryPath->setToolTip("Folders separated by ';', searched for units");
  FBrowsingPath->setToolTip("Folders separated by ';', searched for sources to browse");

  auto* layout = new QFormLayout(this);
  layout->addRow("&Library path:", FLibraryPath);
  layout->addRow("&Browsing path:", FBrowsingPath);
  layout->addRow("&Right margin:", FRightMargin);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &EnvironmentDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &EnvironmentDialog::reject);
}

std::string EnvironmentDialog::Apply() {
  const std::string values[] = {rtl::FromQString(FLibraryPath->text()), rtl::FromQString(FBrowsingPath->text()),
                                std::to_string(FRightMargin->value())};
  try {
    // Only what the user changed is stored: a default stays a default, as it was.
    for (int i = 0; i < 3; ++i)
      if (values[i] != FShown[i]) {
        host::EnvironmentOptions::Store(kNames[i], values[i]);
        // Updated after each successful store: if a later one throws, the next OK does not store
        // this value again.
        FShown[i] = values[i];
      }
  } catch (const rtl::Exception& e) {
    return e.Message();
  }
  // Reached only when no store has thrown, so a failure leaves the running IDE's options as they
  // were. Unchanged values are passed on too.
  FIde.SetEnvironmentOption(kNames[0], values[0]);
  FIde.SetEnvironmentOption(kNames[1], values[1]);
  FIde.Modules().SetRightMargin(FRightMargin->value());
  return {};
}

void EnvironmentDialog::accept() {
  const std::string problem = Apply();
  if (!problem.empty()) {
    vcl::MessageBox("The options cannot be stored: " + problem, "Environment Options", vcl::MB_OK | vcl::MB_ICONERROR);
    return;
  }
  QDialog::accept();
}
