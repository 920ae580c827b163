/*
 * Reads the version record of a file, from disk or from bytes in memory, and formats it as the
 * version window's text. Both ReadVersionRecord overloads wrap their input in a ByteSource and
 * share readFrom, which finds the PE version resource and parses it.
 */
#include "tools/Version.h"

#include "tools/ByteSource.h"
#include "tools/PeResources.h"
#include "engine/RegularFile.h"

namespace brisvane {

namespace {

VersionRecord readFrom(const ByteSource &source) {
  const auto resource = FindVersionResource(source);
  // A file that is not a PE image or has no version resource gives an all-empty record rather than
  // an error, so only open failures reach callers as errors.
  return resource ? ParseVersionResource(*resource) : VersionRecord{};
}

} // namespace

Result<VersionRecord> ReadVersionRecord(const std::string &path) {
  Result<RegularFile> file = RegularFile::open(path);
  if (!file)
    return std::move(file).error();
  return readFrom(FileByteSource(*file));
}

VersionRecord ReadVersionRecord(std::span<const unsigned char> fileBytes) {
  return readFrom(MemoryByteSource(fileBytes));
}

std::string VersionText(const VersionRecord &r) {
  // Only these three fields decide; a record holding just a product name still reports no
  // information.
  if (r.CompanyName.empty() && r.FileDescription.empty() && r.FileVersion.empty())
    return "No version information available for this file";
  return "Company Name: " + r.CompanyName + "\r\n" +
         "File Description: " + r.FileDescription + "\r\n" +
         "File Version: " + r.FileVersion + "\r\n" +
         "Internal Name: " + r.InternalName + "\r\n" +
         "Legal Copyright: " + r.LegalCopyright + "\r\n" +
         "Product Name: " + r.ProductName + "\r\n" +
         "Product Version: " + r.ProductVersion;
}

std::string VersionText(const std::string &path) {
  const Result<VersionRecord> record = ReadVersionRecord(path);
  return record ? VersionText(*record) : "The file could not be read: " + fileErrorReason(record.error());
}

std::string ComposeVersionText(const std::string &leftRoot, const std::string &leftName,
                               const std::string &rightRoot, const std::string &rightName) {
  std::string text;
  // An empty name leaves that side out; with both sides present the left block ends in two CR LF
  // to separate them.
  if (!leftName.empty()) {
    const std::string path = leftRoot + leftName;
    text += "File: " + path + "\r\n" + VersionText(path) + "\r\n\r\n";
  }
  if (!rightName.empty()) {
    const std::string path = rightRoot + rightName;
    text += "File: " + path + "\r\n" + VersionText(path);
  }
  return text;
}

} // namespace brisvane
