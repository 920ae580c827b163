/*
 * Shows the previews that listSkinsFolder returns for ".jpg" as a thumbnail grid and reports the
 * matching ".skn" name for the one chosen. The constructor sorts the names into names_ and adds
 * one list item per name in that same order, so row i of the view is names_[i]. It also decodes
 * each preview's bytes into the item's picture. A private delegate paints each cell. A double
 * click and the Return key (through the event filter) both end in chooseSelectedSkin, which emits
 * skinChosen and accepts.
 */
#include "ui/settings/TfrmSelectSkin.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/settings/SkinsFolder.h"

namespace brisvane {

namespace {

// Every grid cell is the thumbnail plus 4 pixels on each side, 258 by 188, both in the delegate
// and in the view's grid size.
constexpr int kThumbWidth = 250, kThumbHeight = 180, kCaptionHeight = 20, kColumns = 3;

QFont captionFont() {
  QFont f;
  f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")});
  f.setPixelSize(15);
  return f;
}

// One thumbnail: the picture shrunk to fit above the caption strip, a
// 1-pixel black border, the caption centred in black, a 3-pixel red frame
// around the selected one.
class ThumbnailDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
    return {kThumbWidth + 8, kThumbHeight + 8};
  }

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    painter->save();
    // The 4-pixel inset places the 250 by 180 thumbnail in the middle of its 258 by 188 cell.
    const QRect cell(option.rect.left() + 4, option.rect.top() + 4, kThumbWidth, kThumbHeight);
    painter->fillRect(cell, Qt::white);
    const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
    if (!picture.isNull()) {
      // Fits into 248 by 159, inside the border and above the caption strip. For example, a 500 by
      // 300 picture becomes 248 by 148 and is drawn 1 pixel in from the left.
      const QPixmap fitted =
          picture.scaled(kThumbWidth - 2, kThumbHeight - kCaptionHeight - 1, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      painter->drawPixmap(cell.left() + (kThumbWidth - fitted.width()) / 2, cell.top() + 1, fitted);
    }
    painter->setPen(Qt::black);
    // Shrinking by one pixel keeps the outline of a drawn rectangle inside the 250 by 180 cell.
    painter->drawRect(cell.adjusted(0, 0, -1, -1));
    const QString caption = index.data(Qt::DisplayRole).toString();
    painter->setFont(captionFont());
    const int captionWidth = painter->fontMetrics().horizontalAdvance(caption);
    // Centres by measuring the caption. The text starts 162 pixels below the cell's top, 2 pixels
    // into the caption strip.
    const int x = cell.left() + kThumbWidth / 2 - captionWidth / 2;
    const int y = cell.top() + kThumbHeight - kCaptionHeight + 2;
    painter->drawText(QRect(x, y, captionWidth, kCaptionHeight - 2), Qt::AlignLeft | Qt::AlignTop, caption);
    if (option.state & QStyle::State_Selected) {
      painter->setPen(QPen(Qt::red, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      // Inset by one pixel so the 3-pixel red frame lies just inside the black outline.
      painter->drawRect(cell.adjusted(1, 1, -2, -2));
    }
    painter->restore();
  }
};

// Matches any case and finds only the first occurrence: in "a.JPG.jpg" it finds position 1, so the
// caption is "a.jpg" and the skin name is "a.skn.jpg".
qsizetype jpgAt(const QString &name) { return name.indexOf(QLatin1String(".jpg"), 0, Qt::CaseInsensitive); }

} // namespace

QString TfrmSelectSkin::captionOf(const QString &previewName) {
  QString caption = previewName;
  // A name without ".jpg" comes back unchanged, here and in skinNameOf.
  if (const qsizetype at = jpgAt(caption); at >= 0)
    caption.remove(at, 4);
  return caption;
}

QString TfrmSelectSkin::skinNameOf(const QString &previewName) {
  QString name = previewName;
  if (const qsizetype at = jpgAt(name); at >= 0)
    name.replace(at, 4, QStringLiteral(".skn"));
  return name;
}

TfrmSelectSkin::TfrmSelectSkin(const QString &skinsFolder, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSelectSkin"));
  setWindowTitle(QStringLiteral(" Select Skin"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The dialog is not deleted on close, so the caller can still use previewNames() and view()
  // after it ends.
  setAttribute(Qt::WA_DeleteOnClose, false);

  auto *label = new QLabel(QStringLiteral("Double-click to select skin"), this);
  label->setObjectName(QStringLiteral("lblTitle"));
  QFont bold;
  bold.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("Arial")});
  bold.setPixelSize(13);
  bold.setBold(true);
  label->setFont(bold);
  label->setAlignment(Qt::AlignHCenter);

  IE1 = new QListWidget(this);
  IE1->setObjectName(QStringLiteral("IE1"));
  IE1->setViewMode(QListView::IconMode);
  IE1->setMovement(QListView::Static);
  IE1->setResizeMode(QListView::Adjust);
  IE1->setSelectionMode(QAbstractItemView::SingleSelection);
  IE1->setUniformItemSizes(true);
  IE1->setGridSize(QSize(kThumbWidth + 8, kThumbHeight + 8));
  IE1->setItemDelegate(new ThumbnailDelegate(IE1));
  IE1->setFixedSize(793, 556);
  IE1->setSpacing(0);
  IE1->setWrapping(true);
  IE1->setFlow(QListView::LeftToRight);
  (void)kColumns; // 3 x 258 fits the 793-pixel view with its scroll bar

  names_ = listSkinsFolder(skinsFolder, QStringLiteral(".jpg"));
  // A stable sort keeps names that differ only in case, such as "Blue.jpg" and "blue.jpg", in the
  // order they were listed.
  std::stable_sort(names_.begin(), names_.end(), [](const QString &a, const QString &b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  for (const QString &name : names_) {
    auto *item = new QListWidgetItem(captionOf(name), IE1);
    QPixmap picture;
    // A preview that cannot be read or decoded keeps a null pixmap, and the delegate then draws
    // only the white cell, the outline and the caption.
    if (const auto bytes = readSkinsFolderFile(skinsFolder, name))
      picture.loadFromData(*bytes, "JPEG");
    item->setData(Qt::DecorationRole, picture);
  }

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 6, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(label);
  layout->addWidget(IE1);
  setFixedSize(794, 585);
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());

  connect(IE1, &QListWidget::itemDoubleClicked, this, [this] { chooseSelectedSkin(); });
  // Return chooses the thumbnail selected with the keys, as a double click does.
  IE1->installEventFilter(this);
}

bool TfrmSelectSkin::eventFilter(QObject *watched, QEvent *event) {
  // Only key presses on the list are handled; Enter is the keypad key.
  if (watched == IE1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      chooseSelectedSkin();
      // Consumed even when nothing is selected, so the list never receives Return itself.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmSelectSkin::chooseSelectedSkin() {
  // Requires both a current row and a non-empty selection, because a current row can exist while
  // nothing is selected.
  const int row = IE1->currentRow();
  const QList<QListWidgetItem *> selected = IE1->selectedItems();
  if (selected.isEmpty() || row < 0 || row >= names_.size())
    return;
  emit skinChosen(skinNameOf(names_.at(row)));
  accept();
}

} // namespace brisvane
