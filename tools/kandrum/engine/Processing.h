// Processing shared by the transcoder and the 5.1 MP3 encoder: the filter graph that
// runs a chain of libavfilter stages, the tempo block's stages and the plug-in check.
#pragma once

#include "Engine.h"
#include "KandrumGrammar.h"

extern "C" {
#include <libavfilter/avfilter.h>
}

#include <string>
#include <utility>
#include <vector>

namespace kandrum {

// A number as a filter option value.
std::string FilterNumber(double v);

// The atempo stages that change the playing speed by `factor` without changing pitch.
std::string TempoFilters(double factor);

// The stages of the tempo block for audio at `sampleRate`, in order; empty when the
// block changes nothing. `skipFrameRate`: its frame-rate conversion is made elsewhere.
std::vector<std::string> SoundTouchFilters(const SoundTouchBlock &t, int sampleRate, bool skipFrameRate);

// A transfer curve of a compressor: (input level, output level) points in dB, ascending.
using CompressionCurve = std::vector<std::pair<double, double>>;

// The curve of the decoder block's "-c" switch ("light", "normal", "heavy" compress more and
// more; "inverse" expands); empty for any other name.
CompressionCurve CompressionCurveNamed(const std::string &name);

// Dynamic-range compression as a multichannel decoder makes it: at each moment one gain for all
// channels, driven by the level of the whole signal (the loudest of its channels, followed with
// an attack and a decay time), so that the balance between the channels stays as it was while
// the loudness range shrinks (or grows, for a curve that expands). The gain at a level is what
// the curve makes of that level; beyond its ends, the gain of the nearest point.
class LinkedCompander {
public:
    LinkedCompander(CompressionCurve curve, int sampleRate, double attackSeconds = 0.01, double decaySeconds = 0.3);
    // Processes `samples` samples of `channels` planar float channels in place.
    void Process(float *const *planes, int channels, int samples);
    // The gain in dB that the curve gives for a level in dB.
    double GainDb(double levelDb) const;

private:
    CompressionCurve curve_;
    double attack_, decay_;
    double level_ = 0;   // the followed level, linear
};

// The plug-in block names a Windows DLL, which cannot be loaded here: always throws JobError.
[[noreturn]] void RefusePlugin(const PluginBlock &p);

// A filter graph from planar float audio of the source's rate and layout, through the
// stages of `desc`, to a sink.
class FilterGraph {
public:
    FilterGraph(const Source &src, const std::string &desc);
    ~FilterGraph();
    FilterGraph(const FilterGraph &) = delete;
    FilterGraph &operator=(const FilterGraph &) = delete;

    AVFilterContext *sink() const { return out_; }
    void SetFrameSize(int n);

    // Feeds one frame (nullptr: the end) and hands every frame that comes out to `consume`.
    template <class F> void Push(AVFrame *in, F &&consume)
    {
        Feed(in);
        while (Take()) {
            consume(frame_);
            Release();
        }
    }

private:
    void Feed(AVFrame *in);
    bool Take();
    void Release();

    AVFilterGraph *graph_ = nullptr;
    AVFilterContext *in_ = nullptr, *out_ = nullptr;
    AVFrame *frame_ = nullptr;
};

}  // namespace kandrum
