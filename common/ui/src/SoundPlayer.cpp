/*
 * Plays one sound file at a time through a QSoundEffect, and short sine tones through a
 * QAudioSink, on the system's default audio output. The public calls queue their work to the
 * thread this object lives in, so the audio objects are used there alone and requests run in the
 * order they arrive. The playing flag changes at once in play() and stop(), then follows the
 * effect's own signal; tones leave it as it is.
 */
#include "common/ui/SoundPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QMetaObject>
#include <QSoundEffect>
#include <QUrl>

#include <cmath>

namespace common::ui {

namespace {
constexpr int kToneRate = 22050;
}

SoundPlayer::SoundPlayer(QObject *parent) : QObject(parent)
{
    // The output is looked for once, here: a device plugged in later does not turn sound on for
    // this object.
    m_available = !QMediaDevices::defaultAudioOutput().isNull();
    if (!m_available)
        return;
    m_effect = new QSoundEffect(this);
    connect(m_effect, &QSoundEffect::playingChanged, this, [this] { m_playing.store(m_effect->isPlaying()); });
}

SoundPlayer::~SoundPlayer() = default;

bool SoundPlayer::play(const std::string &path, bool repeat)
{
    if (!m_available)
        return false;
    // Playing counts from the request, so a test of the sound right after it sees it.
    m_playing.store(true);
    const QString file = QString::fromStdString(path);
    QMetaObject::invokeMethod(this, [this, file, repeat] { playOnGuiThread(file, repeat); }, Qt::QueuedConnection);
    return true;
}

void SoundPlayer::playOnGuiThread(const QString &path, bool repeat)
{
    m_effect->stop();
    m_effect->setSource(QUrl::fromLocalFile(path));
    m_effect->setLoopCount(repeat ? QSoundEffect::Infinite : 1);
    m_effect->setVolume(float(m_volume));
    m_effect->play();
}

void SoundPlayer::stop()
{
    if (!m_available)
        return;
    m_playing.store(false);
    QMetaObject::invokeMethod(this, [this] { m_effect->stop(); }, Qt::QueuedConnection);
}

void SoundPlayer::setVolume(double volume)
{
    // Queued even without an output, hence the test of m_effect. The value is kept for the next
    // sound or tone; a tone already sounding keeps its volume.
    QMetaObject::invokeMethod(this, [this, volume] {
        m_volume = volume;
        if (m_effect)
            m_effect->setVolume(float(volume));
    }, Qt::QueuedConnection);
}

void SoundPlayer::tone(int hz, int ms)
{
    if (!m_available || hz <= 0 || ms <= 0)
        return;
    QMetaObject::invokeMethod(this, [this, hz, ms] { toneOnGuiThread(hz, ms); }, Qt::QueuedConnection);
}

void SoundPlayer::toneOnGuiThread(int hz, int ms)
{
    // A sine tone of 16-bit mono samples, played from memory.
    QByteArray samples;
    const int count = kToneRate * ms / 1000;
    // Two bytes a sample: 100 ms gives 2205 samples and 4410 bytes.
    samples.resize(count * 2);
    auto *out = reinterpret_cast<int16_t *>(samples.data());
    for (int i = 0; i < count; ++i)
        out[i] = int16_t(12000 * std::sin(2 * M_PI * hz * i / kToneRate));
    QAudioFormat format;
    format.setSampleRate(kToneRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // The old sink stops before its buffer goes, because it reads from that buffer while playing.
    if (m_toneSink) {
        m_toneSink->stop();
        m_toneSink->deleteLater();
    }
    if (m_toneBuffer)
        m_toneBuffer->deleteLater();
    // The sink pulls samples after this method has returned, so the buffer must be a member and
    // not a local.
    m_toneBuffer = new QBuffer(this);
    m_toneBuffer->setData(samples);
    m_toneBuffer->open(QIODevice::ReadOnly);
    m_toneSink = new QAudioSink(QMediaDevices::defaultAudioOutput(), format, this);
    m_toneSink->setVolume(m_volume);
    m_toneSink->start(m_toneBuffer);
}

} // namespace common::ui
