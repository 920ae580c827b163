// The content commands of the grid's menu: Check Content, Text File
// Compare, Version Info and View Image, each on the files of the grid's
// current row. The files are read on a worker (ContentJobs); the answer or
// the window comes once they have been read.
#pragma once

#include <QObject>

namespace brisvane {

class CommandHost;
class Comparison;
class ContentJobs;
class GridView;
class MessageSink;

class ContentCommands final : public QObject {
  Q_OBJECT
public:
  ContentCommands(CommandHost &host, QObject *parent);

  // Says whether the two files of the row have the same contents (CRC).
  void checkContentOfCurrentRow();
  // Opens the text comparison of the row's two files.
  void compareTextOfCurrentRow();
  void showVersionsOfCurrentRow();
  void viewImagesOfCurrentRow();
  // The worker the reads run on (one at a time).
  ContentJobs &contentJobs();

private:
  MessageSink &messages();

  CommandHost &host_;
  Comparison &comparison_;
  GridView *grid_;
  ContentJobs *contentJobs_ = nullptr;
};

} // namespace brisvane
