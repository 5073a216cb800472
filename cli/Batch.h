// The paths one run of tarvilo-cli reads and writes, and the rules that keep
// a run from writing over what it reads or has just written.
#pragma once

#include "cli/Messages.h"
#include "engine/FileHandle.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// What one input of a run reads and writes.
struct Job {
    std::string Input;   // "-": standard input
    std::string Output;  // "-": standard output
    std::string Preview; // empty: no picture
};

// Paths are compared as files, not as text: by a spelling that every way
// of writing one path shares ("./plan.bak", a case on Windows, a linked
// folder) and, where the file exists, by its identity (a hard link).
class Batch {
  public:
    explicit Batch(std::vector<Job> jobs);

    const std::vector<Job>& Jobs() const { return Jobs_; }

    // The input of the run whose copy job `i` reads, or null. Such an input
    // is left out whatever the order of the inputs: the run replaces it, and
    // a drawing is never read after the run replaced it. Only a copy that
    // its job writes under its own name counts; an output that leads, by a
    // link, onto an input is refused instead (Refusal).
    const std::string* CopyOf(std::size_t i) const;

    // Why job `i` may not run, known before anything is read or written, or
    // nothing; when it may, its output and picture are its own from then on.
    std::optional<Message> Refusal(std::size_t i);

    // After job `i`'s pass: its output exists now, and any other spelling
    // of it is known by the file's identity.
    void Written(std::size_t i);

  private:
    // A path as it is compared.
    struct Place {
        std::string Key;   // links followed; empty for a standard stream
        std::string Entry; // the entry the path itself names
        std::optional<tarvilo::FileIdentity> Identity;
        // A copy written there replaces a file under another name.
        bool LeadsElsewhere() const { return Key != Entry; }
    };
    // Which job a path belongs to, found by either half of a Place.
    class Owners {
      public:
        void Add(const Place& place, std::size_t job);
        std::optional<std::size_t> Find(const Place& place) const;

      private:
        std::map<std::string, std::size_t> ByKey_;
        std::map<tarvilo::FileIdentity, std::size_t> ByIdentity_;
    };

    static Place PlaceOf(const std::string& path);
    void MatchOutput(std::size_t j, const Place& output, const std::vector<Place>& inputs);
    std::optional<Message> PreviewRefusal(std::size_t i, const Place& preview) const;

    std::vector<Job> Jobs_;
    std::vector<std::optional<std::size_t>> CopyOf_;
    std::vector<std::optional<std::size_t>> OutputIsInput_; // the input it would replace
    Owners Inputs_;                                         // every input of the run
    // Every input by either half of its Place, those named twice too.
    std::map<std::string, std::vector<std::size_t>> InputsByKey_;
    std::map<tarvilo::FileIdentity, std::vector<std::size_t>> InputsByIdentity_;
    Owners Outputs_;      // every output any input of the run would write
    Owners TakenOutputs_; // the outputs of the jobs that ran or run
    Owners TakenPreviews_;
};

} // namespace cli
