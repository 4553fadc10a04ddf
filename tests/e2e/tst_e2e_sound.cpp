// What the processing options do to the sound, measured in the decoded outputs of real batches:
// the dynamic-range compression of a 5.1 film keeps the balance of its channels, and appended
// silence stays at the end of a cut, on every page and with delays and tempo changes.

#include "EndToEnd.h"

#include <tuple>

namespace {

// A decoded file: its channels as planar float samples.
struct Pcm {
    int rate = 0;
    QList<QVector<float>> channels;
    QString error;
    double seconds() const { return rate > 0 && !channels.isEmpty() ? double(channels[0].size()) / rate : 0.0; }
};

// The audio of a file as ffmpeg decodes it, at its own rate and with its own channels.
Pcm Decode(const QString &file)
{
    Pcm pcm;
    const Probe p = FFprobe(file);
    if (!p.ok || p.channels <= 0) {
        pcm.error = QStringLiteral("ffprobe: ") + p.error;
        return pcm;
    }
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                                            QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-acodec"),
                                            QStringLiteral("pcm_f32le"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        pcm.error = QStringLiteral("ffmpeg: ") + QString::fromLocal8Bit(ffmpeg.readAllStandardError());
        return pcm;
    }
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    const auto *samples = reinterpret_cast<const float *>(bytes.constData());
    const qsizetype frames = bytes.size() / qsizetype(sizeof(float)) / p.channels;
    pcm.rate = p.sampleRate;
    for (int c = 0; c < p.channels; ++c) {
        QVector<float> channel(frames);
        for (qsizetype i = 0; i < frames; ++i)
            channel[i] = samples[i * p.channels + c];
        pcm.channels << channel;
    }
    return pcm;
}

// The RMS level in dB (full scale 0 dB) of a channel between two moments in seconds.
double LevelDb(const Pcm &pcm, int channel, double from, double to)
{
    const auto &s = pcm.channels[channel];
    const qsizetype a = qBound<qsizetype>(0, qsizetype(from * pcm.rate), s.size());
    const qsizetype b = qBound<qsizetype>(a, qsizetype(to * pcm.rate), s.size());
    if (b <= a)
        return -200.0;
    double sum = 0;
    for (qsizetype i = a; i < b; ++i)
        sum += double(s[i]) * s[i];
    return 10.0 * std::log10(std::max(sum / double(b - a), 1e-20));
}

// The peak of all channels between two moments, 1.0 being full scale.
double Peak(const Pcm &pcm, double from, double to)
{
    double peak = 0;
    for (const auto &s : pcm.channels) {
        const qsizetype a = qBound<qsizetype>(0, qsizetype(from * pcm.rate), s.size());
        const qsizetype b = qBound<qsizetype>(a, qsizetype(to * pcm.rate), s.size());
        for (qsizetype i = a; i < b; ++i)
            peak = std::max(peak, double(std::fabs(s[i])));
    }
    return peak;
}

// The channels of the test film, in the order of a 5.1 WAV file: a tone of its own and a level
// of its own each, as a film mix has them (loud dialogue, quiet surrounds).
struct FilmChannel {
    const char *name;
    double hz;
    double peakDb; // in the loud part
};
const FilmChannel kFilm[6] = {
    {"FL", 500, -12}, {"FR", 700, -14}, {"C", 1000, -6}, {"LFE", 60, -18}, {"SL", 1300, -24}, {"SR", 1700, -27},
};
constexpr double kLoudUntil = 2.0; // seconds of the loud part; the rest is 20 dB quieter
constexpr double kFilmSeconds = 5.0;
constexpr double kQuietDb = -20.0;

// A 16-bit 48 kHz 5.1 WAV file of the test film.
bool WriteFilmWav(const QString &path)
{
    const quint32 rate = 48000;
    const quint16 channels = 6;
    const quint32 frames = quint32(kFilmSeconds * rate);
    const quint32 dataBytes = frames * channels * 2;
    auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    QByteArray data = "RIFF" + u32(36 + dataBytes) + "WAVEfmt " + u32(16) + u16(1) + u16(channels) + u32(rate)
                      + u32(rate * channels * 2) + u16(channels * 2) + u16(16) + "data" + u32(dataBytes);
    data.reserve(data.size() + int(dataBytes));
    for (quint32 i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double part = t < kLoudUntil ? 0.0 : kQuietDb;
        for (const FilmChannel &c : kFilm) {
            const double amplitude = std::pow(10.0, (c.peakDb + part) / 20.0) * 32767.0;
            data += u16(quint16(qint16(std::lround(amplitude * std::sin(2 * M_PI * c.hz * t)))));
        }
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A file made by the build's transcoder from a command line's blocks.
bool Transcode(const QString &in, const QString &out, const QStringList &blocks)
{
    QProcess kandrum;
    kandrum.start(Transcoder(), QStringList{QStringLiteral("-core("), QStringLiteral("-input"), in,
                                            QStringLiteral("-output"), out, QStringLiteral(")")}
                                    + blocks);
    return kandrum.waitForFinished(60000) && kandrum.exitStatus() == QProcess::NormalExit && kandrum.exitCode() == 0;
}

// One job with appended silence: the page and options it sets, the input, the length it asks for
// and where the input's audio starts in the output (a delay puts silence before it).
struct SilenceCase {
    const char *name;
    const char *input; // "tone.wav" (15 s), "tone DELAY 1000ms.wav", "tone DELAY -1000ms.wav", "tone.ogg"
    std::function<void(TMainForm *, TAdvancedSet *)> setOptions;
    double seconds;    // the whole output: the cut, changed in tempo, and the 2 s of silence
};

void WavStereo(TMainForm *m)
{
    m->PageControl1->setCurrentWidget(m->TabSheet6);
    m->rbWAVOutput->setChecked(true);
    m->rbWAVOutput2->setChecked(true);
}

void CutAndSilence(TAdvancedSet *a, const char *start, const char *end)
{
    if (start) {
        Tick(a, "chPartialEncStart");
        SetText(a, "edPartialEncStart", QLatin1String(start));
    }
    if (end) {
        Tick(a, "chPartialEncEnd");
        SetText(a, "edPartialEncEnd", QLatin1String(end));
    }
    Tick(a, "chAppendSilence");
    SetText(a, "edAppendSilence", QStringLiteral("2000"));
}

const QList<SilenceCase> &SilenceCases()
{
    static const QList<SilenceCase> cases = {
        {"WAV, end point", "tone.wav", [](TMainForm *m, TAdvancedSet *a) { WavStereo(m); CutAndSilence(a, nullptr, "10"); },
         12.0},
        {"WAV, start and end point", "tone.wav",
         [](TMainForm *m, TAdvancedSet *a) { WavStereo(m); CutAndSilence(a, "3", "13"); }, 12.0},
        {"WAV, start point", "tone.wav", [](TMainForm *m, TAdvancedSet *a) { WavStereo(m); CutAndSilence(a, "5", nullptr); },
         12.0},
        {"WAV, delay of 1 s, end point", "tone DELAY 1000ms.wav",
         [](TMainForm *m, TAdvancedSet *a) { WavStereo(m); CutAndSilence(a, nullptr, "10"); }, 12.0},
        {"WAV, start cut by 1 s, end point", "tone DELAY -1000ms.wav",
         [](TMainForm *m, TAdvancedSet *a) { WavStereo(m); CutAndSilence(a, nullptr, "10"); }, 12.0},
        {"WAV, end point, tempo +25 %", "tone.wav",
         [](TMainForm *m, TAdvancedSet *a) {
             WavStereo(m);
             CutAndSilence(a, nullptr, "10");
             Control<QSpinBox>(a, "SpEdtSoundTouchTempo")->setValue(25);
             Tick(a, "chSoundTouchTempo");
         },
         10.0 / 1.25 + 2.0},
        {"WAV, start and end point, rate -20 %", "tone.wav",
         [](TMainForm *m, TAdvancedSet *a) {
             WavStereo(m);
             CutAndSilence(a, "2", "12");
             Control<QSpinBox>(a, "SpEdtSoundTouchRate")->setValue(-20);
             Tick(a, "chSoundTouchRate");
         },
         10.0 / 0.8 + 2.0},
        {"WAV, end point, pitch +3", "tone.wav",
         [](TMainForm *m, TAdvancedSet *a) {
             WavStereo(m);
             CutAndSilence(a, nullptr, "10");
             Control<QSpinBox>(a, "SpEdtSoundTouchPitch")->setValue(3);
             Tick(a, "chSoundTouchPitch");
         },
         12.0},
        {"WAV, end point, frame rate 25 to 24", "tone.wav",
         [](TMainForm *m, TAdvancedSet *a) {
             WavStereo(m);
             CutAndSilence(a, nullptr, "10");
             SetText(a, "ed1SoundTouchFRC", QStringLiteral("25"));
             SetText(a, "ed2SoundTouchFRC", QStringLiteral("24"));
             Tick(a, "chSoundTouchFRC");
         },
         10.0 * 25.0 / 24.0 + 2.0},
        // The gain block's frame-rate conversion (a non-WAV input's) comes before the cut.
        {"Vorbis from Vorbis, end point, frame rate 24 to 25 in the gain block", "tone.ogg",
         [](TMainForm *m, TAdvancedSet *a) {
             m->PageControl1->setCurrentWidget(m->TabSheet5);
             m->rbVORBISOutputCh2->setChecked(true);
             m->rbVORBISQuality->setChecked(true);
             CutAndSilence(a, nullptr, "10");
             SetText(a, "ed1SoundTouchFRC", QStringLiteral("24"));
             SetText(a, "ed2SoundTouchFRC", QStringLiteral("25"));
             Tick(a, "chSoundTouchFRC");
         },
         12.0},
        {"MP3, end point", "tone.wav", [](TMainForm *m, TAdvancedSet *a) { Mp3Cbr(m, 128); CutAndSilence(a, nullptr, "10"); },
         12.0},
        {"MP3, start and end point, delay of 1 s", "tone DELAY 1000ms.wav",
         [](TMainForm *m, TAdvancedSet *a) { Mp3Cbr(m, 128); CutAndSilence(a, "1", "11"); }, 12.0},
        {"MP2, end point", "tone.wav",
         [](TMainForm *m, TAdvancedSet *a) {
             m->PageControl1->setCurrentWidget(m->TabSheet3);
             m->rbMP2TooLame->setChecked(true);
             m->MP2TrackBar->setValue(6);
             CutAndSilence(a, nullptr, "10");
         },
         12.0},
        {"AC3, end point", "tone.wav",
         [](TMainForm *m, TAdvancedSet *a) {
             m->PageControl1->setCurrentWidget(m->TabSheet2);
             m->rbAC3Enc->setChecked(true);
             m->rbAC3OutputCh2->setChecked(true);
             CutAndSilence(a, nullptr, "10");
         },
         12.0},
        {"Vorbis, start and end point", "tone.wav",
         [](TMainForm *m, TAdvancedSet *a) {
             m->PageControl1->setCurrentWidget(m->TabSheet5);
             m->rbVORBISOutputCh2->setChecked(true);
             m->rbVORBISQuality->setChecked(true);
             CutAndSilence(a, "4", "14");
         },
         12.0},
        {"AAC through FAAC, end point", "tone.wav",
         [](TMainForm *m, TAdvancedSet *a) {
             m->PageControl1->setCurrentWidget(m->TabSheet1);
             m->rbAACOutputCh2->setChecked(true);
             m->cbAACEncEngine->setCurrentIndex(1);
             Tick(m->FaacFrame1, "chAACtoMP4");
             CutAndSilence(a, nullptr, "10");
         },
         12.0},
        {"Speex, end point", "tone.wav",
         [](TMainForm *m, TAdvancedSet *a) {
             m->PageControl1->setCurrentWidget(m->TabSheet7);
             m->rbSpeexQuality->setChecked(true);
             m->SpeexQualityTrackBar->setValue(6);
             CutAndSilence(a, nullptr, "10");
         },
         12.0},
        {"Lossless, end point", "tone.wav",
         [](TMainForm *m, TAdvancedSet *a) {
             m->PageControl1->setCurrentWidget(m->LosslessTab);
             m->rbLossless2Ch->setChecked(true);
             CutAndSilence(a, nullptr, "10");
         },
         12.0},
        {"WAV, end point, PostGain", "tone.wav",
         [](TMainForm *m, TAdvancedSet *a) {
             WavStereo(m);
             CutAndSilence(a, nullptr, "10");
             m->chOTAMode->setChecked(true);
             m->cbOTAMode->setCurrentText(QStringLiteral("PostGain"));
         },
         12.0},
    };
    return cases;
}

} // namespace

class TestEndToEndSound : public EndToEndTest
{
    Q_OBJECT

    // Runs the list's one job with the options as they stand and gives its decoded output.
    Pcm runAndDecode()
    {
        runBatch(120000);
        const QString output = outputOf(0);
        const QString text = QStringLiteral("%1: %2").arg(output, batchLogTexts().join(QLatin1Char('|')));
        if (hint() != QStringLiteral("Done")) {
            Pcm failed;
            failed.error = text;
            return failed;
        }
        Pcm pcm = Decode(output);
        if (!pcm.error.isEmpty())
            pcm.error = text + QLatin1Char(' ') + pcm.error;
        frame()->SpeedButtonQuit->click();
        return pcm;
    }

private slots:
    // The dynamic-range compression applies one gain to every channel at each moment: each
    // channel of a 5.1 film (a tone of its own, at a level of its own) changes by the same number
    // of decibels, in the loud and in the quiet part, in every mode; the loudness range shrinks
    // more from Light to Normal to Heavy, and Inverse widens it.
    void dynamicCompressionKeepsTheBalanceOfTheChannels()
    {
        m_jobs.reset(new QTemporaryDir);
        const QString film = m_jobs->filePath(QStringLiteral("film.wav"));
        const QString ac3 = m_jobs->filePath(QStringLiteral("film.ac3"));
        QVERIFY(WriteFilmWav(film));
        QVERIFY(Transcode(film, ac3, {QStringLiteral("-ac3enc("), QStringLiteral("-b"), QStringLiteral("448"),
                                      QStringLiteral("-6ch"), QStringLiteral(")")}));
        QVERIFY(QFile::remove(film));
        form()->PageControl1->setCurrentWidget(form()->TabSheet6);
        form()->rbWAVOutput->setChecked(true);
        form()->rbWAVOutput1->setChecked(true);
        addFiles({ac3});
        QCOMPARE(list()->topLevelItemCount(), 1);
        QVERIFY2(form()->chAzidDC->isChecked(), "compression is ticked for an AC-3 input");

        // The loud part after the compressor has settled, and the quiet part likewise.
        const double loud[2] = {0.6, kLoudUntil - 0.05};
        const double quiet[2] = {kLoudUntil + 1.7, kFilmSeconds - 0.1};
        struct Levels {
            double loud[6], quiet[6];
        };
        const auto measure = [&](const QString &mode, Levels &levels) {
            form()->chAzidDC->setChecked(!mode.isEmpty());
            if (!mode.isEmpty())
                form()->cbAzidDC->setCurrentText(mode);
            form()->KDCmdl();
            const QString cmd = row(0)->text(jcCmd);
            QVERIFY2(!cmd.contains(QLatin1String(" -s ")) && !cmd.contains(QLatin1String(" -L ")), qPrintable(cmd));
            QVERIFY2(mode.isEmpty() == !cmd.contains(QLatin1String(" -c ")), qPrintable(cmd));
            const Pcm pcm = runAndDecode();
            QVERIFY2(pcm.error.isEmpty(), qPrintable(pcm.error));
            QCOMPARE(pcm.channels.size(), 6);
            for (int c = 0; c < 6; ++c) {
                levels.loud[c] = LevelDb(pcm, c, loud[0], loud[1]);
                levels.quiet[c] = LevelDb(pcm, c, quiet[0], quiet[1]);
            }
        };

        Levels plain{};
        measure(QString(), plain);
        if (QTest::currentTestFailed())
            return;
        // The film as it was made: each channel at its level, the quiet part 20 dB down.
        for (int c = 0; c < 6; ++c) {
            const double rms = kFilm[c].peakDb - 3.0103;
            QVERIFY2(qAbs(plain.loud[c] - rms) < 1.0, qPrintable(QStringLiteral("%1: %2 dB").arg(kFilm[c].name).arg(plain.loud[c])));
            QVERIFY2(qAbs(plain.loud[c] - plain.quiet[c] + kQuietDb) < 1.0, kFilm[c].name);
        }
        const double plainRange = plain.loud[2] - plain.quiet[2];

        QMap<QString, double> range;
        for (const QString &mode : {QStringLiteral("Light"), QStringLiteral("Normal"), QStringLiteral("Heavy"),
                                    QStringLiteral("Inverse")}) {
            Levels compressed{};
            measure(mode, compressed);
            if (QTest::currentTestFailed())
                return;
            for (const auto &[part, levelsOf, plainOf] :
                 {std::tuple{"loud", compressed.loud, plain.loud}, std::tuple{"quiet", compressed.quiet, plain.quiet}}) {
                QStringList changes;
                double lowest = 1e9, highest = -1e9;
                for (int c = 0; c < 6; ++c) {
                    const double change = levelsOf[c] - plainOf[c];
                    lowest = std::min(lowest, change);
                    highest = std::max(highest, change);
                    changes << QStringLiteral("%1 %2 dB").arg(QLatin1String(kFilm[c].name)).arg(change, 0, 'f', 2);
                }
                qInfo("%s %s: %s", qPrintable(mode), part, qPrintable(changes.join(QStringLiteral(", "))));
                QVERIFY2(highest - lowest <= 0.5, qPrintable(mode + QLatin1Char(' ') + QLatin1String(part) + QStringLiteral(": ")
                                                             + changes.join(QStringLiteral(", "))));
            }
            range[mode] = compressed.loud[2] - compressed.quiet[2];
        }
        const QString ranges = QStringLiteral("plain %1, light %2, normal %3, heavy %4, inverse %5 dB")
                                   .arg(plainRange)
                                   .arg(range[QStringLiteral("Light")])
                                   .arg(range[QStringLiteral("Normal")])
                                   .arg(range[QStringLiteral("Heavy")])
                                   .arg(range[QStringLiteral("Inverse")]);
        qInfo("loudness range of the centre channel: %s", qPrintable(ranges));
        QVERIFY2(range[QStringLiteral("Light")] < plainRange - 1.0, qPrintable(ranges));
        QVERIFY2(range[QStringLiteral("Normal")] < range[QStringLiteral("Light")] - 1.0, qPrintable(ranges));
        QVERIFY2(range[QStringLiteral("Heavy")] < range[QStringLiteral("Normal")] - 1.0, qPrintable(ranges));
        QVERIFY2(range[QStringLiteral("Inverse")] > plainRange + 0.5, qPrintable(ranges));
    }

    // Silence appended to a partial encoding stays at the end of the output: the cut is made
    // first, with the delay and the tempo changes, and the silence follows it, on every page.
    void appendedSilenceFollowsTheCut_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < SilenceCases().size(); ++i)
            QTest::newRow(SilenceCases()[i].name) << i;
    }
    void appendedSilenceFollowsTheCut()
    {
        QFETCH(int, index);
        const SilenceCase &c = SilenceCases()[index];
        m_jobs.reset(new QTemporaryDir);
        const QString wav = m_jobs->filePath(QStringLiteral("tone.wav"));
        QVERIFY(WriteToneWavOf(wav, 15000, 44100, 2));
        QString input = m_jobs->filePath(QLatin1String(c.input));
        if (input.endsWith(QLatin1String(".ogg"))) {
            QVERIFY(Transcode(wav, input, {QStringLiteral("-ogg("), QStringLiteral("-q"), QStringLiteral("0.5"),
                                           QStringLiteral(")")}));
            QVERIFY(QFile::remove(wav));
        } else if (input != wav) {
            QVERIFY(QFile::rename(wav, input));
        }
        c.setOptions(form(), AdvancedSet);
        addFiles({input});
        QCOMPARE(list()->topLevelItemCount(), 1);
        form()->KDCmdl();
        const QString cmd = row(0)->text(jcCmd);
        QVERIFY2(cmd.contains(QLatin1String(" -e 2000")), qPrintable(cmd));

        const Pcm pcm = runAndDecode();
        QVERIFY2(pcm.error.isEmpty(), qPrintable(pcm.error));
        const double length = pcm.seconds();
        // Encoders add a frame or two of their own at the ends.
        QVERIFY2(qAbs(length - c.seconds) <= 0.1,
                 qPrintable(QStringLiteral("%1 s, asked %2 s; %3").arg(length).arg(c.seconds).arg(cmd)));
        // The last two seconds are silent; the tone plays up to them.
        const double silentPeak = Peak(pcm, length - 1.75, length);
        QVERIFY2(silentPeak < 0.005,
                 qPrintable(QStringLiteral("peak %1 in the last 1.75 s of %2 s; %3").arg(silentPeak).arg(length).arg(cmd)));
        const double before = LevelDb(pcm, 0, length - 2.8, length - 2.25);
        QVERIFY2(before > -30.0, qPrintable(QStringLiteral("%1 dB before the silence; %2").arg(before).arg(cmd)));
    }
};

QTEST_MAIN(TestEndToEndSound)
#include "tst_e2e_sound.moc"
