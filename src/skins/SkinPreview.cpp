/*
 * Builds a small sample window with a menu bar, buttons, a combo box, a check box, a table and an
 * open menu, styled with a skin's palette and style sheet. It renders this off screen into a 250
 * by 180 image and returns it as JPEG bytes. The widgets are created first and then given the
 * palette. The sample is shown off screen so its layout runs, and the image is painted and encoded
 * after that.
 */
#include "skins/SkinPreview.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/settings/SkinFile.h"

namespace brisvane {

namespace {
constexpr int kWidth = 250, kHeight = 180;
}

QByteArray renderSkinPreview(const SkinFile &skin) {
  const QPalette plain = QApplication::style()->standardPalette();
  // Without a palette block the style's standard palette is used; with one, paletteOf receives the
  // standard palette alongside it.
  const QPalette palette = skin.palette ? paletteOf(*skin.palette, plain) : plain;

  QWidget sample;
  // Lets show() lay out and polish the widgets without a window appearing.
  sample.setAttribute(Qt::WA_DontShowOnScreen);
  sample.setPalette(palette);
  sample.setAutoFillBackground(true);
  sample.setStyleSheet(skin.styleSheet);
  QFont font = sample.font();
  // A fixed 11 pixel font keeps the sample the same size whatever the system font.
  font.setPixelSize(11);
  sample.setFont(font);
  sample.setFixedSize(kWidth, kHeight);

  auto *column = new QVBoxLayout(&sample);
  column->setContentsMargins(0, 0, 0, 4);
  column->setSpacing(4);
  auto *menuBar = new QMenuBar(&sample);
  for (const char *title : {"File", "Actions", "Selections", "Help"})
    menuBar->addMenu(QString::fromLatin1(title));
  column->addWidget(menuBar);

  auto *row = new QHBoxLayout;
  row->setContentsMargins(4, 0, 4, 0);
  auto *compare = new QPushButton(QStringLiteral("Compare"), &sample);
  // Made the default so the QPushButton:default rule shows in the sample.
  compare->setDefault(true);
  row->addWidget(compare);
  row->addWidget(new QPushButton(QStringLiteral("Copy"), &sample));
  auto *combo = new QComboBox(&sample);
  combo->addItem(QStringLiteral("All Files"));
  row->addWidget(combo, 1);
  column->addLayout(row);

  auto *check = new QCheckBox(QStringLiteral("Include subdirectories"), &sample);
  check->setChecked(true);
  auto *checkRow = new QHBoxLayout;
  checkRow->setContentsMargins(6, 0, 4, 0);
  checkRow->addWidget(check);
  column->addLayout(checkRow);

  auto *table = new QTableWidget(8, 3, &sample);
  table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date")});
  const char *names[] = {"readme.txt", "notes.md", "build.log", "setup.sh", "main.cpp", "data.csv", "logo.png", "a.txt"};
  for (int r = 0; r < 8; ++r) {
    table->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(names[r])));
    // Sizes run 1200, 1933 and so on up to 6331 for row 7; dates run 01/10/24 to 01/17/24.
    table->setItem(r, 1, new QTableWidgetItem(QString::number(1200 + r * 733)));
    table->setItem(r, 2, new QTableWidgetItem(QStringLiteral("01/%1/24").arg(10 + r)));
  }
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(16);
  table->horizontalHeader()->setFixedHeight(17);
  table->setColumnWidth(0, 90);
  table->setColumnWidth(1, 60);
  table->setColumnWidth(2, 70);
  // Both scroll bars stay visible so the scroll bar rules appear, and row 1 is selected so the
  // highlight colours appear.
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  table->selectRow(1);
  auto *tableRow = new QHBoxLayout;
  tableRow->setContentsMargins(4, 0, 4, 0);
  tableRow->addWidget(table);
  column->addLayout(tableRow, 1);

  // An open menu drawn over the sample, as if "File" had been clicked.
  QMenu menu;
  menu.setAttribute(Qt::WA_DontShowOnScreen);
  menu.setPalette(palette);
  menu.setStyleSheet(skin.styleSheet);
  menu.setFont(font);
  menu.addAction(QStringLiteral("Compare"));
  QAction *current = menu.addAction(QStringLiteral("Select Skin"));
  menu.addSeparator();
  menu.addAction(QStringLiteral("Exit"));
  // "Select Skin" is made the active action so its row is drawn in the selection colours.
  menu.setActiveAction(current);

  // Every control takes the skin's palette, whatever palette its class has.
  for (QWidget *w : sample.findChildren<QWidget *>())
    w->setPalette(palette);
  sample.show();
  // Activating the layout after show gives every child its geometry before rendering.
  column->activate();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  // Filling with the window colour first covers any area the render leaves unpainted.
  image.fill(palette.color(QPalette::Window));
  {
    QPainter painter(&image);
    sample.render(&painter);
    // Rendered without being shown: a shown popup would grab the keyboard.
    menu.ensurePolished();
    menu.adjustSize();
    menu.setActiveAction(current);
    // Drawn 6 pixels in and just below the menu bar, where the File menu would open.
    menu.render(&painter, QPoint(6, menuBar->height()));
  }
  // The painter's scope has closed, so drawing is finished before the sample is hidden and the
  // image encoded.
  sample.hide();

  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  // JPEG quality 88 on Qt's scale of 0 to 100.
  writer.setQuality(88);
  writer.write(image);
  return jpeg;
}

} // namespace brisvane
