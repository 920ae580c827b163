// The main window's commands about its settings: saving and retrieving
// set-ups, the preferences, the skins and their notice, help contents and
// About.
#pragma once

#include <QColor>
#include <QObject>

#include <functional>
#include <optional>

#include "ui/settings/SpecsTable.h"

namespace brisvane {

class CommandHost;
class MessageSink;
class RegistryStore;
class SkinEngine;
struct OptionControls;
struct Preferences;

// Asks for a colour starting at the given one; nothing when cancelled.
using ColourPicker = std::function<std::optional<QColor>(QWidget *parent, const QColor &initial)>;

class SettingsCommands final : public QObject {
  Q_OBJECT
public:
  // The store, the preferences and the skin engine are the window's; the
  // set-ups are this family's own.
  SettingsCommands(CommandHost &host, OptionControls &options, RegistryStore &store, Preferences &prefs,
                   SkinEngine &skins, QObject *parent);

  void setColourPicker(ColourPicker picker) { colourPicker_ = std::move(picker); }
  SpecsTable &specsTable() { return specs_; }

  // Loads the saved set-ups and tells about a damaged file once the window shows.
  void loadSavedSetUps();
  void saveSetUp();
  // Puts a chosen set-up into the boxes; no comparison starts.
  void retrieveSetUp();
  void editPreferences();
  void selectSkin();
  // The skin notice unless the user suppressed it; true when it was shown.
  bool showSkinNotice();
  void showHelpContents();
  void showAbout();

private:
  CommandHost &host_;
  OptionControls &options_;
  RegistryStore &store_;
  Preferences &prefs_;
  SkinEngine &skinEngine_;
  ColourPicker colourPicker_;
  SpecsTable specs_{SpecsTable::defaultPath()}; // tblSpecs
};

} // namespace brisvane
