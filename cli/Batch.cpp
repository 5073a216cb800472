#include "cli/Batch.h"

#include "cli/Arguments.h"

namespace cli {

void Batch::Owners::Add(const Place& place, std::size_t job) {
    if (!place.Key.empty()) ByKey_.emplace(place.Key, job);
    if (place.Identity) ByIdentity_.emplace(*place.Identity, job);
}

std::optional<std::size_t> Batch::Owners::Find(const Place& place) const {
    if (auto found = ByKey_.find(place.Key); !place.Key.empty() && found != ByKey_.end())
        return found->second;
    if (place.Identity)
        if (auto found = ByIdentity_.find(*place.Identity); found != ByIdentity_.end())
            return found->second;
    return std::nullopt;
}

Batch::Place Batch::PlaceOf(const std::string& path) {
    if (path.empty() || path == StandardStreamName) return {};
    return {tarvilo::ComparablePath(path), tarvilo::ComparableEntry(path),
            tarvilo::IdentityOf(path)};
}

Batch::Batch(std::vector<Job> jobs)
    : Jobs_(std::move(jobs)), CopyOf_(Jobs_.size()), OutputIsInput_(Jobs_.size()) {
    std::vector<Place> inputs;
    for (std::size_t i = 0; i < Jobs_.size(); ++i) {
        inputs.push_back(PlaceOf(Jobs_[i].Input));
        Inputs_.Add(inputs.back(), i);
        if (!inputs.back().Key.empty()) InputsByKey_[inputs.back().Key].push_back(i);
        if (inputs.back().Identity) InputsByIdentity_[*inputs.back().Identity].push_back(i);
        Outputs_.Add(PlaceOf(Jobs_[i].Output), i);
    }
    for (std::size_t j = 0; j < Jobs_.size(); ++j)
        MatchOutput(j, PlaceOf(Jobs_[j].Output), inputs);
}

// Job `j`'s output against every input of the run, before anything is
// written. Replacing an input under its own name (the copy an earlier run
// made) leaves that input out; replacing one through a link, or a job's
// own input, would lose a drawing the user asked to correct.
void Batch::MatchOutput(std::size_t j, const Place& output, const std::vector<Place>& inputs) {
    if (output.Key.empty()) return;
    std::vector<std::size_t> same = InputsByKey_.count(output.Key) != 0
                                        ? InputsByKey_.at(output.Key)
                                        : std::vector<std::size_t>();
    if (output.Identity && InputsByIdentity_.count(*output.Identity) != 0)
        for (std::size_t i : InputsByIdentity_.at(*output.Identity))
            same.push_back(i);
    for (std::size_t i : same) {
        const bool copy = i != j && (output.Entry == inputs[i].Entry || !output.LeadsElsewhere());
        if (copy) {
            if (!CopyOf_[i]) CopyOf_[i] = j;
        } else if (!OutputIsInput_[j]) {
            OutputIsInput_[j] = i;
        }
    }
}

const std::string* Batch::CopyOf(std::size_t i) const {
    return CopyOf_[i] ? &Jobs_[*CopyOf_[i]].Input : nullptr;
}

std::optional<Message> Batch::Refusal(std::size_t i) {
    const Job& job = Jobs_[i];
    if (const std::optional<std::size_t> input = OutputIsInput_[i])
        return Message{Msg::RefusedOutputIsInput, {job.Output, Jobs_[*input].Input}};
    const Place output = PlaceOf(job.Output);
    // A second input must not overwrite the copy the first one just made.
    if (std::optional<std::size_t> taken = TakenOutputs_.Find(output))
        return Message{Msg::RefusedOutputTaken, {job.Output, Jobs_[*taken].Input}};
    const Place preview = PlaceOf(job.Preview);
    if (std::optional<Message> refusal = PreviewRefusal(i, preview)) return refusal;
    TakenOutputs_.Add(output, i);
    TakenPreviews_.Add(preview, i);
    return std::nullopt;
}

// The picture is written after the copy: it must replace none of the
// drawings of the run, none of their copies and no other picture.
std::optional<Message> Batch::PreviewRefusal(std::size_t i, const Place& preview) const {
    if (preview.Key.empty()) return std::nullopt;
    const std::string& path = Jobs_[i].Preview;
    if (std::optional<std::size_t> input = Inputs_.Find(preview))
        return *input == i ? Message{Msg::RefusedPreviewIsInput, {path}}
                           : Message{Msg::RefusedPreviewIsOtherInput, {path, Jobs_[*input].Input}};
    std::optional<std::size_t> output = Outputs_.Find(preview);
    if (!output) output = TakenOutputs_.Find(preview);
    if (output)
        return *output == i
                   ? Message{Msg::RefusedPreviewIsOutput, {path}}
                   : Message{Msg::RefusedPreviewIsOtherOutput, {path, Jobs_[*output].Input}};
    if (std::optional<std::size_t> taken = TakenPreviews_.Find(preview))
        return Message{Msg::RefusedPreviewTaken, {path, Jobs_[*taken].Input}};
    return std::nullopt;
}

void Batch::Written(std::size_t i) {
    TakenOutputs_.Add(PlaceOf(Jobs_[i].Output), i);
}

} // namespace cli
