/*
 * Holds the texts of the current language and the table of message keys that pairs each section
 * and key name with the member it fills, all built from the one key list. Multi-part texts are
 * joined here, a text is found by section and key, and failed settings writes are turned into
 * messages in the current language, falling back to the exception's own message.
 */
#include "LanguageStrings.h"

#include "IniFile.h"

TLanguageStrings LanguageStrings;

QString JoinTextParts(std::initializer_list<QString> parts)
{
    QString joined;
    // The flag puts CR LF only between parts, so {"a", "", "b"} gives "a\r\n\r\nb".
    bool first = true;
    for (const QString &part : parts) {
        if (!first)
            joined += QStringLiteral("\r\n");
        joined += part;
        first = false;
    }
    return joined;
}

QString JoinTextParts(const QStringList &parts)
{
    return parts.join(QStringLiteral("\r\n"));
}

QString TLanguageStrings::OTAModeHint() const
{
    return JoinTextParts({OTAMode_Hint_part1, OTAMode_Hint_part2, OTAMode_Hint_part3});
}

QString TLanguageStrings::OTADelayHint() const
{
    return JoinTextParts({OTADelay_Hint_part1, OTADelay_Hint_part2});
}

QString TLanguageStrings::OutputModeHint() const
{
    return JoinTextParts({OutputMode_Hint_part1, OutputMode_Hint_part2});
}

QString TLanguageStrings::DNRHint() const
{
    return JoinTextParts({DNR_Hint_part1, DNR_Hint_part2});
}

QString TLanguageStrings::NormalizeHint() const
{
    return JoinTextParts(
        {Normalize_Hint_part1, Normalize_Hint_part2, Normalize_Hint_part3, Normalize_Hint_part4});
}

QString TLanguageStrings::TempoHint() const
{
    return JoinTextParts({Tempo_Hint_part1, Tempo_Hint_part2});
}

QString TLanguageStrings::PitchHint() const
{
    return JoinTextParts({Pitch_Hint_part1, Pitch_Hint_part2});
}

QString TLanguageStrings::RateHint() const
{
    return JoinTextParts({Rate_Hint_part1, Rate_Hint_part2});
}

QString TLanguageStrings::AVIAudioM() const
{
    return JoinTextParts({AVIAudioM1, AVIAudioM2});
}

QString TLanguageStrings::ZolvaneStarted(const QString &version) const
{
    return ZolvaneStarted_part1 + QLatin1Char(' ') + version + QLatin1Char(' ') + ZolvaneStarted_part2;
}

void TLanguageStrings::Clear()
{
    // Walking the key table empties every member declared from the key list, with no list of its
    // own to keep in step.
    for (const TLanguageStringKey &key : LanguageStringKeys())
        (this->*key.Text).clear();
}

namespace {

// Each X(section, key) becomes an entry holding both names as text and a pointer to the member of
// that name, so the table keeps the list's read order.
#define ZOLVANE_LANGUAGE_STRING_KEY(section, key) \
    TLanguageStringKey{#section, #key, &TLanguageStrings::key},
constexpr TLanguageStringKey AllKeys[] = {ZOLVANE_LANGUAGE_STRINGS(ZOLVANE_LANGUAGE_STRING_KEY)};
#undef ZOLVANE_LANGUAGE_STRING_KEY

} // namespace

std::span<const TLanguageStringKey> LanguageStringKeys()
{
    return AllKeys;
}

QString *FindLanguageString(TLanguageStrings &strings, const QString &section, const QString &key)
{
    // The first entry whose section and key both match, ignoring case, wins; nullptr when none
    // does.
    for (const TLanguageStringKey &entry : AllKeys) {
        if (section.compare(QLatin1StringView(entry.Section), Qt::CaseInsensitive) == 0
            && key.compare(QLatin1StringView(entry.Key), Qt::CaseInsensitive) == 0)
            return &(strings.*entry.Text);
    }
    return nullptr;
}

QString SettingsErrorText(const EIniFileException &error)
{
    // The translated text is used only when the language file supplied it; it receives the file as
    // %1, the key as %2 and the section as %3.
    if (error.Reason == EIniFileException::TReason::LineBreak && !LanguageStrings.SettingsValueLineBreak.isEmpty())
        return LanguageStrings.SettingsValueLineBreak.arg(error.FileName, error.Key, error.Section);
    if (error.Reason == EIniFileException::TReason::TooLarge && !LanguageStrings.SettingsNotSavedTooLarge.isEmpty())
        return LanguageStrings.SettingsNotSavedTooLarge.arg(error.FileName, QString::number(error.FileSize),
                                                           QString::number(IniFileMaxBytes));
    return error.Message();
}

QString SettingsErrorToTell(const EIniFileException &error)
{
    // An empty result means the cause of this failure was told already.
    return IniFailureToTell(error) ? SettingsErrorText(error) : QString();
}
