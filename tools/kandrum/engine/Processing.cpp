/*
 * Builds the libavfilter stage descriptions for the tempo block, the named compression curves and
 * the linked compander, and wraps a libavfilter graph that runs from an abuffer source to an
 * abuffersink. SoundTouchFilters turns the block's frame-rate pair, percentages and semitones into
 * an asetrate/aresample stage plus atempo stages. LinkedCompander follows the loudest channel's
 * peak with a one-pole follower whose level carries over between calls, and applies one gain to
 * every channel. FilterGraph is fed one frame at a time through Push, which drains every frame
 * ready at the sink into the caller's function and unreferences each one before taking the next.
 */
#include "Processing.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kandrum {

std::string FilterNumber(double v)
{
    // "%.6g" keeps six significant digits, so 10^(-6/20) is written as 0.501187.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// Example: factor 0.2 is below 0.5, so a stage of 0.5 is added and the factor becomes 0.4. That is
// still below 0.5, so another 0.5 is added and the factor becomes 0.8. The result is
// "atempo=0.5,atempo=0.5,atempo=0.8", and 0.5·0.5·0.8 = 0.2.
std::string TempoFilters(double factor)
{
    // One atempo stage handles 0.5 to 100; below that, chain stages.
    std::string out;
    while (factor < 0.5) {
        out += (out.empty() ? "" : ",") + std::string("atempo=0.5");
        factor /= 0.5;
    }
    return out + (out.empty() ? "" : ",") + "atempo=" + FilterNumber(factor);
}

std::vector<std::string> SoundTouchFilters(const SoundTouchBlock &t, int sampleRate, bool skipFrameRate)
{
    std::vector<std::string> out;
    double tempo = 1.0;
    // The frame-rate pair is applied as second/first, so for a pair (24, 25) the tempo is
    // multiplied by 25/24.
    if (t.frameRate && !skipFrameRate)
        tempo *= t.frameRate->second / t.frameRate->first;
    if (t.tempoPercent)
        tempo *= 1 + *t.tempoPercent / 100;
    double pitch = t.pitchSemitones ? std::pow(2.0, *t.pitchSemitones / 12) : 1.0;
    double rate = t.ratePercent ? 1 + *t.ratePercent / 100 : 1.0;
    // Rate and pitch change the playback speed by resampling; the tempo stage then
    // brings the length to what tempo and rate ask for, so a pitch shift alone keeps it.
    double speed = rate * pitch;
    if (std::fabs(speed - 1.0) > 1e-9) {
        // Resampling returns to the input's rate, so the stages after this one still see
        // `sampleRate`. Without anti-aliasing the resampler uses a one-tap linear interpolation;
        // the quick switch shortens the filter to 8 taps.
        std::string resample = "aresample=" + std::to_string(sampleRate);
        if (t.noAntiAlias)
            resample += ":filter_size=1:cutoff=1:linear_interp=1";
        else if (t.quick)
            resample += ":filter_size=8";
        out.push_back("asetrate=" + FilterNumber(sampleRate * speed) + "," + resample);
    }
    // Dividing by pitch undoes the length change that asetrate made for the pitch. For example, a
    // tempo of 1.1 with pitch 2 gives a stretch of 0.55.
    double stretch = tempo / pitch;
    if (std::fabs(stretch - 1.0) > 1e-9)
        out.push_back(TempoFilters(stretch));
    return out;
}

CompressionCurve CompressionCurveNamed(const std::string &name)
{
    // At a loud level (0 dB) the light, normal and heavy curves take 2, 5 and 8 dB off, and they
    // lift quiet passages more and more; the inverse curve lowers what lies below -20 dB.
    if (name == "light")
        return {{-90, -90}, {-30, -26}, {-10, -8}, {0, -2}};
    if (name == "normal")
        return {{-90, -90}, {-40, -30}, {-20, -15}, {0, -5}};
    if (name == "heavy")
        return {{-90, -90}, {-50, -30}, {-20, -12}, {0, -8}};
    if (name == "inverse")
        return {{-90, -100}, {-40, -46}, {-20, -20}, {0, 0}};
    return {};
}

LinkedCompander::LinkedCompander(CompressionCurve curve, int sampleRate, double attackSeconds, double decaySeconds)
    : curve_(std::move(curve)),
      attack_(1.0 - std::exp(-1.0 / (sampleRate * attackSeconds))),
      decay_(1.0 - std::exp(-1.0 / (sampleRate * decaySeconds)))
{
}

// Interpolates linearly between neighbouring points in dB and returns output minus input. Example
// with "normal" at -10 dB: the level lies between (-20,-15) and (0,-5), so out = -15 + 10·10/20 =
// -10, and the gain is 0 dB. At -40 dB the output is -30, so the gain is +10 dB.
double LinkedCompander::GainDb(double levelDb) const
{
    if (curve_.empty())
        return 0;
    if (levelDb <= curve_.front().first)
        return curve_.front().second - curve_.front().first;
    if (levelDb >= curve_.back().first)
        return curve_.back().second - curve_.back().first;
    for (size_t i = 1; i < curve_.size(); ++i) {
        const auto &a = curve_[i - 1];
        const auto &b = curve_[i];
        if (levelDb <= b.first) {
            // b.first > levelDb > a.first holds here because lower levels matched an earlier
            // point, so the division has a non-zero span for strictly ascending curves.
            const double out = a.second + (levelDb - a.first) * (b.second - a.second) / (b.first - a.first);
            return out - levelDb;
        }
    }
    return curve_.back().second - curve_.back().first;
}

void LinkedCompander::Process(float *const *planes, int channels, int samples)
{
    if (curve_.empty())
        return;
    // Below the curve's lowest point the gain no longer changes: no logarithm is needed there.
    const double floorLevel = std::pow(10.0, curve_.front().first / 20);
    const double floorGain = std::pow(10.0, GainDb(curve_.front().first) / 20);
    for (int i = 0; i < samples; ++i) {
        double peak = 0;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, double(std::fabs(planes[c][i])));
        // A rising peak is followed with the attack coefficient and a falling one with the decay
        // coefficient. At 48000 Hz with a 0.01 s attack, each sample closes about 0.21 % of the
        // gap.
        level_ += (peak - level_) * (peak > level_ ? attack_ : decay_);
        const double gain = level_ <= floorLevel ? floorGain : std::pow(10.0, GainDb(20 * std::log10(level_)) / 20);
        for (int c = 0; c < channels; ++c)
            planes[c][i] = float(planes[c][i] * gain);
    }
}

void RefusePlugin(const PluginBlock &p)
{
    if (p.dllName.empty())
        throw JobError("block \"-plugin(\" names no plug-in DLL; Windows DLL plug-ins do not run here anyway", 4);
    throw JobError("plug-in \"" + p.dllName + "\" cannot be loaded: Windows DLL plug-ins do not run here", 4);
}

FilterGraph::FilterGraph(const Source &src, const std::string &desc)
{
    graph_ = avfilter_graph_alloc();
    char layout[128];
    av_channel_layout_describe(&src.layout(), layout, sizeof layout);
    char args[512];
    // The time base of 1/rate makes a timestamp count samples. The layout is passed as its text
    // description.
    std::snprintf(args, sizeof args, "time_base=1/%d:sample_rate=%d:sample_fmt=fltp:channel_layout=%s",
                  src.sampleRate(), src.sampleRate(), layout);
    int err = avfilter_graph_create_filter(&in_, avfilter_get_by_name("abuffer"), "in", args, nullptr, graph_);
    if (err >= 0)
        err = avfilter_graph_create_filter(&out_, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, graph_);
    if (err < 0) {
        avfilter_graph_free(&graph_);
        throw JobError("cannot set up the processing: " + AvErrorText(err));
    }
    AVFilterInOut *outputs = avfilter_inout_alloc();
    AVFilterInOut *inputs = avfilter_inout_alloc();
    // The open ends of the parsed chain are labelled "in" and "out" so that
    // avfilter_graph_parse_ptr attaches them to the abuffer and the abuffersink. An empty
    // description becomes "anull", which passes audio through.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = in_;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = out_;
    err = avfilter_graph_parse_ptr(graph_, desc.empty() ? "anull" : desc.c_str(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (err >= 0)
        err = avfilter_graph_config(graph_, nullptr);
    if (err < 0) {
        avfilter_graph_free(&graph_);
        throw JobError("cannot set up the processing \"" + desc + "\": " + AvErrorText(err));
    }
    // This one frame is reused for every frame taken from the sink.
    frame_ = av_frame_alloc();
}

FilterGraph::~FilterGraph()
{
    av_frame_free(&frame_);
    avfilter_graph_free(&graph_);
}

// Makes the sink hand out frames of exactly n samples, except that the last one may be shorter.
void FilterGraph::SetFrameSize(int n) { av_buffersink_set_frame_size(out_, unsigned(n)); }

void FilterGraph::Feed(AVFrame *in)
{
    // A null frame marks the end of input, so the following Take calls flush what the stages still
    // hold. With flags 0 the buffer source takes over the frame's references.
    int err = av_buffersrc_add_frame_flags(in_, in, 0);
    if (err < 0)
        throw JobError("processing failed: " + AvErrorText(err));
}

bool FilterGraph::Take()
{
    int err = av_buffersink_get_frame(out_, frame_);
    // EAGAIN means the graph needs more input, and EOF means it has been flushed. In both cases
    // the Push loop stops.
    if (err == AVERROR(EAGAIN) || err == AVERROR_EOF)
        return false;
    if (err < 0)
        throw JobError("processing failed: " + AvErrorText(err));
    return true;
}

// Drops the references of the consumed frame so that av_buffersink_get_frame can fill it again.
void FilterGraph::Release() { av_frame_unref(frame_); }

}  // namespace kandrum
