#include <QApplication>
#include <QMainWindow>

#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << "tolvane-ide " << TOLVANE_VERSION << "\n";
      return 0;
    }
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Tolvane");
  window.show();
  return application.exec();
}
