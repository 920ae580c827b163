/*
 * Builds the preferences dialog and keeps its widgets in step with the Preferences object held by
 * reference. refresh copies that object into the three sample labels' palettes and the six check
 * boxes. chooseColour writes a picked colour straight into the field chosen by the radio buttons,
 * then emits coloursChanged and refreshes. saveAndClose takes the check boxes into a copy and
 * passes it to the OK handler, or assigns it back when there is no handler. The dialog closes only
 * on success, so colour changes reach prefs_ at once, while tick changes arrive only through
 * saveAndClose.
 */
#include "ui/settings/TfrmPreferences.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/widgets/MessageSink.h"
#include "ui/widgets/OkCancelRow.h"

namespace brisvane {

TfrmPreferences::TfrmPreferences(Preferences &prefs, ColourPicker picker, QWidget *parent)
    : QDialog(parent), prefs_(prefs), picker_(std::move(picker)) {
  setObjectName(QStringLiteral("frmPreferences"));
  setWindowTitle(QStringLiteral(" Preferences"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  auto *layout = new QVBoxLayout(this);
  auto *colours = new QGroupBox(QStringLiteral(" Colors "), this);
  auto *colourRow = new QHBoxLayout(colours);
  auto *itemsBox = new QGroupBox(QStringLiteral(" Items "), colours);
  itemsBox->setObjectName(QStringLiteral("grpItems"));
  auto *itemsLayout = new QVBoxLayout(itemsBox);
  const char *itemNames[] = {"Different  Size", "Newer", "Older"};
  const char *sampleNames[] = {"Different Size", "Newer", "Older"};
  for (int i = 0; i < 3; ++i) {
    items_[i] = new QRadioButton(QString::fromLatin1(itemNames[i]), itemsBox);
    items_[i]->setObjectName(QStringLiteral("optItem%1").arg(i));
    itemsLayout->addWidget(items_[i]);
  }
  // One radio button is always checked, which itemColour relies on; the size item is the starting
  // choice.
  items_[0]->setChecked(true);
  colourRow->addWidget(itemsBox);

  auto *buttons = new QVBoxLayout;
  auto *cmdForeground = new QPushButton(QStringLiteral("&Foreground"), colours);
  cmdForeground->setObjectName(QStringLiteral("cmdForeground"));
  auto *cmdBackground = new QPushButton(QStringLiteral("&Background"), colours);
  cmdBackground->setObjectName(QStringLiteral("cmdBackground"));
  buttons->addWidget(cmdForeground);
  buttons->addWidget(cmdBackground);
  buttons->addStretch();
  colourRow->addLayout(buttons);

  auto *samples = new QVBoxLayout;
  samples->addWidget(new QLabel(QStringLiteral("Samples"), colours));
  for (int i = 0; i < 3; ++i) {
    samples_[i] = new QLabel(QString::fromLatin1(sampleNames[i]), colours);
    samples_[i]->setObjectName(QStringLiteral("pnlSample%1").arg(i));
    samples_[i]->setAlignment(Qt::AlignCenter);
    samples_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without auto-fill, the Window colour that refresh sets would not paint the label's
    // background.
    samples_[i]->setAutoFillBackground(true);
    samples_[i]->setMinimumWidth(90);
    samples->addWidget(samples_[i]);
  }
  colourRow->addLayout(samples);
  layout->addWidget(colours);

  sizeInKBBox = new QCheckBox(QStringLiteral("Show file sizes in kilobytes (KB) instead of bytes"), this);
  sizeInKBBox->setObjectName(QStringLiteral("chkSizeKB"));
  hideGridLinesBox = new QCheckBox(QStringLiteral("Don't show grid lines "), this);
  hideGridLinesBox->setObjectName(QStringLiteral("chkGridlines"));
  hideHtmlGridLinesBox = new QCheckBox(QStringLiteral("Don't show grid lines on HTML export"), this);
  hideHtmlGridLinesBox->setObjectName(QStringLiteral("chkHTMLGridLines"));
  printMonochromeBox = new QCheckBox(QStringLiteral("&Print in Monochrome Only"), this);
  printMonochromeBox->setObjectName(QStringLiteral("chkPrintMono"));
  for (QCheckBox *box : {sizeInKBBox, hideGridLinesBox, hideHtmlGridLinesBox, printMonochromeBox})
    layout->addWidget(box);
  // Placed directly after the monochrome box and indented 20 pixels on the left.
  auto *note = new QLabel(QStringLiteral("(Differences underlined instead of colored)"), this);
  note->setContentsMargins(20, 0, 0, 0);
  layout->addWidget(note);
  trashReplacedBox = new QCheckBox(QStringLiteral("&Move replaced files to the trash"), this);
  trashReplacedBox->setObjectName(QStringLiteral("chkTrashReplaced"));
  trashReplacedBox->setToolTip(QStringLiteral("A file that Copy, Move or Synchronize replaces goes to the trash first"));
  layout->addWidget(trashReplacedBox);
  ignoreCaseBox = new QCheckBox(QStringLiteral("Match names &ignoring letter case"), this);
  ignoreCaseBox->setObjectName(QStringLiteral("chkIgnoreCase"));
  ignoreCaseBox->setToolTip(QStringLiteral("Off: Readme and README are two files with a row each"));
  layout->addWidget(ignoreCaseBox);

  // OK is wired to saveAndClose rather than accept, so a failed save can keep the dialog open.
  const OkCancelRow okCancel = makeOkCancelRow(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"));
  layout->addLayout(okCancel.row);

  connect(cmdForeground, &QPushButton::clicked, this, [this] { chooseColour(ColourLayer::Foreground); });
  connect(cmdBackground, &QPushButton::clicked, this, [this] { chooseColour(ColourLayer::Background); });
  connect(okCancel.ok, &QPushButton::clicked, this, &TfrmPreferences::saveAndClose);

  // Fixed at the layout's preferred size, but never smaller than 336 by 268.
  setFixedSize(sizeHint().expandedTo(QSize(336, 268)));
  // With no primary screen, the dialog keeps its default position.
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  // Runs last because refresh touches every sample label and check box built above.
  refresh();
}

// Returns a pointer into prefs_ for the checked item: item 1 gives the newer pair, item 2 the
// older pair, and anything else the size pair. The pointer is valid as long as the referenced
// Preferences object.
quint32 *TfrmPreferences::itemColour(bool foreground) {
  if (items_[1]->isChecked())
    return foreground ? &prefs_.newerColorF : &prefs_.newerColorB;
  if (items_[2]->isChecked())
    return foreground ? &prefs_.olderColorF : &prefs_.olderColorB;
  return foreground ? &prefs_.sizeColorF : &prefs_.sizeColorB;
}

void TfrmPreferences::refresh() {
  // Rows follow the radio and sample order (size, newer, older); column 0 is the text colour and
  // column 1 the background.
  const quint32 colours[3][2] = {{prefs_.sizeColorF, prefs_.sizeColorB},
                                 {prefs_.newerColorF, prefs_.newerColorB},
                                 {prefs_.olderColorF, prefs_.olderColorB}};
  for (int i = 0; i < 3; ++i) {
    QPalette palette = samples_[i]->palette();
    palette.setColor(QPalette::WindowText, colourOf(colours[i][0]));
    palette.setColor(QPalette::Window, colourOf(colours[i][1]));
    samples_[i]->setPalette(palette);
  }
  hideGridLinesBox->setChecked(prefs_.hideGridLines);
  hideHtmlGridLinesBox->setChecked(prefs_.hideHTMLGridLines);
  printMonochromeBox->setChecked(prefs_.printMono);
  sizeInKBBox->setChecked(prefs_.sizeInKB);
  trashReplacedBox->setChecked(prefs_.trashReplaced);
  ignoreCaseBox->setChecked(prefs_.matchNamesIgnoringCase);
}

void TfrmPreferences::chooseColour(ColourLayer layer) {
  // The picker starts from the last colour picked. An empty result leaves prefs_ and lastPicked_
  // unchanged.
  if (const std::optional<QColor> chosen = picker_(this, lastPicked_)) {
    lastPicked_ = *chosen;
    *itemColour(layer == ColourLayer::Foreground) = windowsColourOf(*chosen);
    // Emitted only after prefs_ holds the new value, so a receiver reads the updated colour.
    emit coloursChanged();
  }
  // Runs whether or not a colour was picked, and also resets every check box from prefs_.
  refresh();
}

void TfrmPreferences::saveAndClose() {
  // Starting from a copy carries the colours and every other field over unchanged. When a handler
  // is set, this code never assigns prefs_; the handler receives only the copy.
  Preferences chosen = prefs_;
  chosen.hideGridLines = hideGridLinesBox->isChecked();
  chosen.hideHTMLGridLines = hideHtmlGridLinesBox->isChecked();
  chosen.sizeInKB = sizeInKBBox->isChecked();
  chosen.printMono = printMonochromeBox->isChecked();
  chosen.trashReplaced = trashReplacedBox->isChecked();
  chosen.matchNamesIgnoringCase = ignoreCaseBox->isChecked();
  if (okHandler_) {
    // On failure the dialog stays open. The message names the error's subject only if a sink was
    // set; otherwise nothing is shown.
    if (const Result<void> saved = okHandler_(chosen); !saved) {
      if (messages_)
        messages_->show(MessageKind::Error, QStringLiteral("Failed to set data for '%1'")
                                                .arg(QString::fromStdString(saved.error().subject)));
      return;
    }
  } else {
    prefs_ = chosen;
  }
  accept();
}

} // namespace brisvane
