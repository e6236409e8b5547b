#pragma once

#include "common/SoundOutput.h"

#include <QObject>
#include <QPointer>

#include <atomic>

class QAudioSink;
class QBuffer;
class QSoundEffect;

namespace common::ui {

// The sound output on Qt Multimedia. Made on the GUI thread; the worker's calls are
// handed to it there, so the players are only ever touched on the GUI thread.
class SoundPlayer final : public QObject, public SoundOutput {
    Q_OBJECT
public:
    explicit SoundPlayer(QObject *parent = nullptr);
    ~SoundPlayer() override;

    bool available() const override { return m_available; }
    bool play(const std::string &path, bool repeat) override;
    void stop() override;
    bool playing() const override { return m_playing.load(); }
    void setVolume(double volume) override;
    void tone(int hz, int ms) override;

private:
    void playOnGuiThread(const QString &path, bool repeat);
    void toneOnGuiThread(int hz, int ms);

    bool m_available = false;
    std::atomic<bool> m_playing{false};
    QSoundEffect *m_effect = nullptr;
    QPointer<QAudioSink> m_toneSink;
    QPointer<QBuffer> m_toneBuffer;
    double m_volume = 1.0;
};

} // namespace common::ui
