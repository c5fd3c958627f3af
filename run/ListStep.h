#pragma once
// The listing's file step: loads one file as the replacement step would,
// counts the occurrences it would replace, and notes why a run would stop
// at it. Nothing is asked, replaced, restored or written.

#include "files/FileStream.h"
#include "run/FileStep.h"
#include "run/PrefilterUse.h"
#include "run/RunCounters.h"
#include "run/RunListing.h"
#include "text/FileEncoding.h"

#include <string>
#include <string_view>

namespace run {

class Matcher;
class RunHost;

class ListStep : public FileStep {
 public:
  // directory: the directory text the paths in the listing are relative to.
  ListStep(RunHost& host, RunCounters& counters, RunListing& listing, std::string directory, Matcher& matcher,
           PrefilterUse prefilter = PrefilterUse::Prefilter)
      : host_(host),
        counters_(counters),
        listing_(listing),
        directory_(std::move(directory)),
        matcher_(matcher),
        prefilter_(prefilter) {}

  void Visit(const WalkedFile& file, TreeWalk& walk) override;
  bool Stopped() const override;

 private:
  void ListLoaded(const WalkedFile& file, TreeWalk& walk, std::string relative);
  // Whether the file's bytes show that the listing has nothing to say of it.
  bool NothingToList(std::string_view bytes);
  void NoteUnheldReplacement(const WalkedFile& file, TreeWalk& walk, std::string text, text::FileEncoding encoding);

  RunHost& host_;
  RunCounters& counters_;
  RunListing& listing_;
  std::string directory_;
  Matcher& matcher_;
  const PrefilterUse prefilter_;
  // Each file is read here first: most hold nothing to list.
  files::LoadScratch scratch_;
};

}  // namespace run
