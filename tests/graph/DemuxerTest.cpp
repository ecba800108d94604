extern "C" {
#include <libavcodec/packet.h>
}

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>

#include "platform/graph/Ffmpeg.h"
#include "platform/graph/files/Demuxer.h"
#include "platform/graph/files/FileSink.h"
#include "platform/system/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Waiting.h"

namespace ilumerio::graph {
namespace {

using namespace std::chrono_literals;

// Fifty pictures at ten a second make the five seconds of the film.
constexpr int kPictures = 50;
constexpr Format kPictureFormat{Subtype::I420, {160, 120}, 10};
constexpr Format kSoundFormat{Subtype::Pcm, {}, 8000, 1};

/// Five seconds of pictures, of which only the first half second has sound.
std::string MakeFilm(const test::TempFolder& folder) {
    const std::string path = folder.Path("film.wmv");
    FileSink film;
    // EXPECT rather than ASSERT, since an ASSERT can only be used in a function that returns
    // nothing.
    EXPECT_TRUE(film.Open(path,
                          {.size = kPictureFormat.size,
                           .pictureRate = 10,
                           .secondsPerKeyFrame = 1,
                           .videoBitRate = 400'000,
                           .audioBitRate = 32'000},
                          kPictureFormat, kSoundFormat));
    // 8000 / 2 = 4000 samples, half a second; no more sound follows.
    film.WriteAudio(std::vector<int16_t>(kSoundFormat.rate / 2, 1000));
    for (int index = 0; index < kPictures; ++index) {
        std::vector<uint8_t> picture(kPictureFormat.PictureBytes(), 128);
        // Fills only the brightness plane, 160 * 120 = 19200 bytes; the colour planes stay at 128.
        // The pattern shifts by 13 with each picture, so neighbouring pictures differ.
        for (size_t at = 0; at < kPictureFormat.size.width * kPictureFormat.size.height; ++at)
            picture[at] = static_cast<uint8_t>(at * 7 + index * 13);
        EXPECT_TRUE(film.WriteVideo(Sample(std::move(picture), index * 100ms)));
    }
    EXPECT_TRUE(film.Finish());
    return *ReadFile(path);
}

/// A film whose bytes arrive only up to `available`. Beyond it a read waits, or gets nothing once the bytes are cut.
class ArrivingFilm final : public ByteSource {
public:
    ArrivingFilm(std::string bytes, size_t available, bool cut)
        : m_Bytes(std::move(bytes)), m_Available(available), m_Cut(cut) {}

    // Returns what has arrived, which may be less than was asked for: with 100 bytes available, a
    // read of 32 at 90 gets 10. Zero means the end of the film, a cut or an abort.
    size_t ReadAt(uint64_t position, std::span<uint8_t> buffer) override {
        std::unique_lock lock(m_Mutex);
        // Counted before it is known whether the read must wait. That is not visible outside, as
        // the mutex is let go only while the read really sleeps.
        ++m_Waiting;
        // A position at or past the film's length does not wait, since no byte would ever come
        // there.
        m_Changed.wait(lock, [&] { return position < m_Available || position >= Length() || m_Cut || m_Aborted; });
        --m_Waiting;
        if (m_Aborted || position >= m_Available) return 0;
        const size_t count = std::min<size_t>(buffer.size(), m_Available - position);
        std::copy_n(m_Bytes.begin() + static_cast<ptrdiff_t>(position), count, buffer.begin());
        return count;
    }

    uint64_t Length() const override { return m_Bytes.size(); }

    // The flag is set under the mutex, so a read that has just tested the condition cannot miss
    // the wake-up. Nothing clears it again.
    void Abort() override {
        const std::lock_guard lock(m_Mutex);
        m_Aborted = true;
        m_Changed.notify_all();
    }

    // False as soon as the source is aborted, even if the woken reads have not yet left.
    bool IsWaiting() const {
        const std::lock_guard lock(m_Mutex);
        return m_Waiting > 0 && !m_Aborted;
    }

private:
    const std::string m_Bytes;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    // This and the cut stay as constructed, so a read that waits can be ended only by Abort.
    size_t m_Available;
    bool m_Cut;
    bool m_Aborted = false;
    int m_Waiting = 0;
};

/// The packets of a track, until it ends.
int ReadAll(Demuxer& demuxer, Track track) {
    const Packet packet(av_packet_alloc());
    int count = 0;
    // The one packet is reused, so its data has to be released before the next read fills it.
    for (; demuxer.Read(track, *packet); ++count)
        av_packet_unref(packet.get());
    return count;
}

class DemuxerTest : public testing::Test {
protected:
    // Both tracks are selected before anything is read, so that packets of one met while reading
    // the other are kept.
    void Open(ArrivingFilm& source) {
        ASSERT_TRUE(m_Demuxer.Open(source, "asf"));
        ASSERT_TRUE(m_Demuxer.Select(Track::Video) && m_Demuxer.Select(Track::Audio));
    }

    test::TempFolder m_Folder;
    // Has to follow the folder, since members are initialised in the order of declaration and
    // MakeFilm writes into it.
    const std::string m_Film = MakeFilm(m_Folder);
    Demuxer m_Demuxer;
};

TEST_F(DemuxerTest, ATrackThatHasEndedHoldsUpNoneOfTheOther) {
    // A third of the film is held back without a cut. The sound ends after half a second, so the
    // search for more runs through the pictures until it blocks at the missing bytes.
    ArrivingFilm source(m_Film, m_Film.size() * 2 / 3, false);
    Open(source);
    std::future<int> sound = std::async(std::launch::async, [&] { return ReadAll(m_Demuxer, Track::Audio); });
    // Once the sound's read is blocked in the source, the pictures before that point have been
    // passed, and the next read can test whether they are handed over.
    ASSERT_TRUE(test::Eventually([&] { return source.IsWaiting(); }));

    // What was read for the pictures while looking for more sound is theirs to take.
    std::future<bool> picture = std::async(std::launch::async, [&] {
        const Packet packet(av_packet_alloc());
        return m_Demuxer.Read(Track::Video, *packet);
    });
    // Has to be ready while the other read still blocks; a demuxer that held its lock during the
    // source's read would fail here.
    EXPECT_EQ(picture.wait_for(test::kPatience), std::future_status::ready);
    m_Demuxer.SetAborted(true);
    // Wakes the blocked read. Without it the test could not end, since the result of the sound is
    // waited for below.
    source.Abort();
    EXPECT_TRUE(picture.get());
    EXPECT_GT(sound.get(), 0);
}

TEST_F(DemuxerTest, EveryPacketArrivesAndAFilmCutShortFails) {
    // Reading stops in both rounds, but only the film that ends before its stated length may count
    // as failed.
    for (const bool cut : {false, true}) {
        ArrivingFilm source(m_Film, cut ? m_Film.size() * 2 / 3 : m_Film.size(), cut);
        Demuxer demuxer;
        ASSERT_TRUE(demuxer.Open(source, "asf"));
        ASSERT_TRUE(demuxer.Select(Track::Video) && demuxer.Select(Track::Audio));
        // The two tracks are read from two threads at once, so that neither depends on the other
        // being read first.
        std::future<int> sound = std::async(std::launch::async, [&] { return ReadAll(demuxer, Track::Audio); });
        const int pictures = ReadAll(demuxer, Track::Video);
        EXPECT_GT(sound.get(), 0);
        EXPECT_EQ(demuxer.HasFailed(), cut);
        if (cut) {
            EXPECT_LT(pictures, kPictures);
        } else {
            EXPECT_EQ(pictures, kPictures);
        }
    }
}

TEST_F(DemuxerTest, AFilmOpensByItsPathOnlyWhereFilesMayBeReached) {
    const std::string path = m_Folder.Path("named.wmv");
    ASSERT_TRUE(WriteFileAtomically(path, m_Film));
    Demuxer demuxer;
    ASSERT_TRUE(demuxer.Open(path, Demuxer::Reach::Anywhere));
    ASSERT_TRUE(demuxer.Select(Track::Video));
    // The sound is not selected here, and its packets must not hold up or replace any of the
    // pictures.
    EXPECT_EQ(ReadAll(demuxer, Track::Video), kPictures);
    // The same file has just opened, so a refusal here comes from the reach and not from the film.
    EXPECT_FALSE(Demuxer().Open(path, Demuxer::Reach::NetworkOnly));
}

}  // namespace
}  // namespace ilumerio::graph
