// File names and openings (core/files.h): the project's and the input's
// naming rules, the unit counter, the claims that keep two outputs from
// writing one file, the output files that report a failed write, and the
// console of the run.
#include "core/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/list_reader.h"
#include "core/model.h"
#include "core/utility_routines.h"

namespace tavo {

namespace {

// A name the program builds itself: its backslashes are path separators.
void append_with_separators(std::string& path, std::string_view relative) {
    for (char c : relative) path += (c == '\\') ? '/' : c;
}

}  // namespace

std::string project_file(const Model& m, std::string_view relative) {
    std::string path(rtrim(m.project_dir));
    append_with_separators(path, relative);
    return path;
}

std::string default_project_dir() {
    std::string dir;
    append_with_separators(dir, "C:\\Tavo_test\\");
    return dir;
}

std::string project_dir_note(const Model& m) {
    const std::string dir(rtrim(m.project_dir));
    if (dir.empty() || dir.back() == '/' || dir.back() == '\\') return {};
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return {};
    return "; the project directory '" + dir + "' is a folder, but it must end with a path separator ('" + dir +
           "/') for the file names to lie inside it";
}

std::string system_reason(int err) {
    if (err == 0) return "it cannot be opened";
    std::string s = std::strerror(err);
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

std::string named_file(std::string_view name) { return std::string(rtrim(name)); }

int next_unit(Model& m) { return ++m.unit_counter; }

bool file_exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

namespace {

// The system's reason an opening failed, in words.
std::string open_failure_reason(const std::string& path) {
    const int err = errno;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return system_reason(EISDIR);
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return "its folder does not exist";
    return system_reason(err);
}

}  // namespace

// The file's buffer: text is kept until the buffer is full, a flush or the
// close, and then handed to the system in one write. The C file underneath
// is unbuffered, so a failure shows at that write with the system's reason.
class OutputFile::Buffer : public std::streambuf {
public:
    Buffer(std::FILE* f, const std::string& path) : f_(f), path_(path), store_(kSize) {
        // A file opened for appending goes on at its end.
        if (std::fseek(f_, 0, SEEK_END) == 0) {
            const long at = std::ftell(f_);
            if (at > 0) written_ = at;
        }
        setp(store_.data(), store_.data() + store_.size());
    }
    ~Buffer() override {
        if (!f_) return;
        if (!failed_) put_quietly(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        std::fclose(f_);
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    const std::string& path() const { return path_; }
    bool is_open() const { return f_ != nullptr; }

    // The file is closed whether or not what the buffer held could be
    // written; the first failure is the one told.
    void close() {
        if (!f_) return;
        int err = 0;
        if (!failed_) {
            errno = 0;
            const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
            if (n > 0 && std::fwrite(pbase(), 1, n, f_) != n) err = errno ? errno : EIO;
            setp(store_.data(), store_.data() + store_.size());
        }
        errno = 0;
        if (std::fclose(f_) != 0 && err == 0) err = errno ? errno : EIO;
        f_ = nullptr;
        if (err != 0 && !failed_) {
            errno = err;
            fail();
        }
    }

protected:
    int_type overflow(int_type c) override {
        drain();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (n <= epptr() - pptr()) {
            std::memcpy(pptr(), s, static_cast<std::size_t>(n));
            pbump(static_cast<int>(n));
            return n;
        }
        drain();
        put(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override {
        drain();
        return 0;
    }
    // Only the current position is asked for (tellp): what the file holds,
    // its buffer included.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
        if (off != 0 || dir != std::ios_base::cur || !(which & std::ios_base::out)) return pos_type(off_type(-1));
        return pos_type(static_cast<off_type>(written_ + (pptr() - pbase())));
    }

private:
    static constexpr std::size_t kSize = 8192;

    void drain() {
        const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        setp(store_.data(), store_.data() + store_.size());
        put(store_.data(), n);
    }
    void put(const char* s, std::size_t n) {
        if (n == 0) return;
        if (!f_ || failed_) {
            errno = EBADF;
            fail();
        }
        errno = 0;
        if (std::fwrite(s, 1, n, f_) != n) fail();
        written_ += static_cast<long long>(n);
    }
    // On the way out of a run that already failed: whatever can still be
    // written is, without a word.
    void put_quietly(const char* s, std::size_t n) {
        if (n > 0) std::fwrite(s, 1, n, f_);
    }
    [[noreturn]] void fail() {
        const int err = errno ? errno : EIO;
        failed_ = true;
        setp(store_.data(), store_.data() + store_.size());
        throw OutputError(path_ + ": cannot write the file: " + system_reason(err));
    }

    std::FILE* f_;
    std::string path_;
    std::vector<char> store_;
    long long written_ = 0;
    bool failed_ = false;
};

OutputFile::OutputFile() : std::ostream(nullptr) {}

OutputFile::OutputFile(std::FILE* f, const std::string& path) : std::ostream(nullptr) {
    attach(std::make_unique<Buffer>(f, path));
}

OutputFile::OutputFile(OutputFile&& o) noexcept : std::ostream(nullptr) { attach(std::move(o.buf_)); o.attach(nullptr); }

OutputFile& OutputFile::operator=(OutputFile&& o) {
    if (this != &o) {
        close();
        attach(std::move(o.buf_));
        o.attach(nullptr);
    }
    return *this;
}

OutputFile::~OutputFile() = default;

// A failure inside the buffer reaches the writer as the buffer's own
// OutputError: the stream passes on what its buffer throws.
void OutputFile::attach(std::unique_ptr<Buffer> buf) {
    exceptions(std::ios_base::goodbit);
    buf_ = std::move(buf);
    rdbuf(buf_.get());
    if (buf_) exceptions(std::ios_base::badbit);
}

bool OutputFile::is_open() const { return buf_ && buf_->is_open(); }

const std::string& OutputFile::path() const {
    static const std::string none;
    return buf_ ? buf_->path() : none;
}

void OutputFile::close() {
    if (!buf_) return;
    buf_->close();
}

OutputFile create_output(const std::string& path) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw OutputError(path + ": cannot create the file: " + open_failure_reason(path));
    std::setvbuf(f, nullptr, _IONBF, 0);
    return OutputFile(f, path);
}

OutputFile append_output(const std::string& path) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) throw OutputError(path + ": cannot open the file for appending: " + open_failure_reason(path));
    std::setvbuf(f, nullptr, _IONBF, 0);
    return OutputFile(f, path);
}

void empty_output(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    create_output(path).close();
}

void close_run_outputs(Model& m) {
    std::string failures;
    auto close = [&](OutputFile& f) {
        try {
            f.close();
        } catch (const OutputError& e) {
            if (!failures.empty()) failures += "\n ";
            failures += e.what();
        }
    };
    for (auto& [unit, f] : m.daily_files) close(f);
    close(m.chk_stage);
    close(m.chk_irr2);
    close(m.chk_irr);
    close(m.pump_log);
    if (!failures.empty()) throw OutputError(failures);
}

OutputFile open_series_output(const Model& m, const std::string& path, bool& fresh) {
    fresh = !(m.hotstart && file_exists(path));
    return fresh ? create_output(path) : append_output(path);
}

int last_line_day(const std::string& path) {
    // A daily line is far shorter than this: the tail of the file holds the
    // whole last line.
    constexpr std::streamoff kTail = 65536;
    std::ifstream f(path, std::ios::binary);
    if (!f) return 0;
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    if (size <= 0) return 0;
    const std::streamoff n = std::min(size, kTail);
    std::string tail(static_cast<std::size_t>(n), '\0');
    f.seekg(size - n);
    f.read(tail.data(), n);
    // The last line that holds more than blanks and line ends.
    std::string_view text(tail.data(), static_cast<std::size_t>(f.gcount()));
    while (!text.empty() && std::string_view(" \t\r\n").find(text.back()) != std::string_view::npos)
        text.remove_suffix(1);
    const std::size_t line_end = text.find_last_of('\n');
    const std::string_view last = line_end == std::string_view::npos ? text : text.substr(line_end + 1);
    // The date text: two-digit month, slash, two-digit day, slash, year.
    int y = 0, mo = 0, d = 0;
    if (last.size() < 10 || last[2] != '/' || last[5] != '/' || !parse_int(last.substr(0, 2), mo) ||
        !parse_int(last.substr(3, 2), d) || !parse_int(trim(last.substr(6, 4)), y) || !is_calendar_date(y, mo, d))
        return 0;
    return cal_to_jd(y, mo, d);
}

namespace {

// The daily file on `unit`: carried on when a resumed run finds it (null
// returned), otherwise started anew and returned for its header.
OutputFile* resume_or_create(Model& m, int unit, const std::string& path) {
    bool fresh = false;
    OutputFile& f = (m.daily_files[unit] = open_series_output(m, path, fresh));
    return fresh ? &f : nullptr;
}

}  // namespace

bool open_daily_output(Model& m, int unit, const std::string& path, std::span<const std::string_view> names) {
    OutputFile* f = resume_or_create(m, unit, path);
    if (f) write_daily_header(*f, names);
    return f != nullptr;
}

bool open_daily_output(Model& m, int unit, const std::string& path, std::string_view header) {
    OutputFile* f = resume_or_create(m, unit, path);
    if (f) *f << header << '\n';
    return f != nullptr;
}

std::string file_name_fault(std::string_view name) {
    if (name.find_first_of("/\\") != std::string_view::npos)
        return "a path separator ('/' or '\\'), which would put the file outside the output folder";
    if (name.find("..") != std::string_view::npos) return "'..'";
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return "a control character";
        if (std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
            return std::string("the character '") + c + "', which not every file system takes in a file name";
    }
    return {};
}

std::string output_name_fault(std::string_view name, std::size_t max_length) {
    if (name.empty()) return "is empty";
    if (max_length > 0 && name.size() > max_length)
        return "has " + std::to_string(name.size()) + " characters, more than the " + std::to_string(max_length) +
               " a name may have";
    const std::string fault = file_name_fault(name);
    return fault.empty() ? fault : "must not hold " + fault;
}

void claim_output_file(Model& m, const std::string& path, const std::string& owner) {
    // The longest file name (one path component) that file systems take.
    constexpr std::size_t kMaxFileName = 255;
    const std::filesystem::path p = std::filesystem::path(path).lexically_normal();
    const std::string file = p.filename().string();
    if (file.size() > kMaxFileName)
        throw InputError(owner + ": the output file name " + file + " has " + std::to_string(file.size()) +
                         " characters, more than the " + std::to_string(kMaxFileName) +
                         " a file system takes; shorten the name");
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec))
        throw InputError(owner + ": a folder stands where the output file " + path + " is to be written");
    // The same output may take its file again (a writer started twice).
    if (const std::string* first = m.output_claims.claim(p.string(), owner); first && *first != owner)
        throw InputError("two outputs of the run write the file " + path + ": " + *first + ", and " + owner +
                         "; give each a name of its own");
}

const std::string* FileClaims::claim(const std::string& path, std::string owner) {
    const auto [at, fresh] = owner_.emplace(path, std::move(owner));
    return fresh ? nullptr : &at->second;
}

void say(Model& m, const ListLine& line) { *m.console << line.str() << '\n'; }
void say(Model& m, std::string_view text) { *m.console << ' ' << text << '\n'; }
void say_empty(Model& m) { *m.console << '\n'; }
void say_raw(Model& m, std::string_view text) { *m.console << text << '\n'; }

}  // namespace tavo
