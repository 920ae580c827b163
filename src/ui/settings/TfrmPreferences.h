// " Preferences": the difference colours (changed in memory at once) and
// the four flags (taken over only by OK, which also writes everything).
#pragma once

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>

#include "ui/settings/Preferences.h"

class QCheckBox;
class QLabel;
class QRadioButton;

namespace brisvane {

class MessageSink;

class TfrmPreferences final : public QDialog {
  Q_OBJECT
public:
  using ColourPicker = std::function<std::optional<QColor>(QWidget *, const QColor &)>;
  // Writes the chosen preferences; a failure keeps the dialog open with a message.
  using OkHandler = std::function<Result<void>(const Preferences &)>;

  TfrmPreferences(Preferences &prefs, ColourPicker picker, QWidget *parent);
  void setOkHandler(OkHandler handler) { okHandler_ = std::move(handler); }
  void setMessageSink(MessageSink *sink) { messages_ = sink; }

  enum class ColourLayer { Foreground, Background };
  // "&Foreground" or "&Background": asks for that colour of the selected item.
  void chooseColour(ColourLayer layer);
  void saveAndClose();

signals:
  void coloursChanged();

private:
  void refresh();
  quint32 *itemColour(bool foreground);

  Preferences &prefs_;
  ColourPicker picker_;
  OkHandler okHandler_;
  MessageSink *messages_ = nullptr;
  QColor lastPicked_ = Qt::black;
  QRadioButton *items_[3] = {};
  QLabel *samples_[3] = {};
  QCheckBox *sizeInKBBox, *hideGridLinesBox, *hideHtmlGridLinesBox, *printMonochromeBox;
  QCheckBox *trashReplacedBox;
  QCheckBox *ignoreCaseBox;
};

} // namespace brisvane
