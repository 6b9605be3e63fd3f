// wenyuan-cli: the question search and bank maintenance from a terminal.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "text/os.h"

namespace {

using namespace wy::cli;

// Printed to standard output for --help and to standard error when no command is given.
constexpr const char kUsage[] =
    "Usage:\n"
    "  wenyuan-cli search [--bank FILE]... [--custom FILE] [--answers] [--gbk] TEXT\n"
    "  wenyuan-cli check  [--bank FILE]... [--custom FILE] [--gbk] LISTFILE\n"
    "  wenyuan-cli convert [FILE]\n"
    "  wenyuan-cli dedup  [FILE]\n"
    "  wenyuan-cli pinyin [--gbk] TEXT\n"
    "  wenyuan-cli normalize [--gbk] TEXT\n"
    "  wenyuan-cli --help | --version\n"
    "\n"
    "search     list the bank lines that contain TEXT, or whose pinyin initials do,\n"
    "           custom bank first (tagged); an empty TEXT lists the whole main bank.\n"
    "           Exit status 0 with hits, 1 without.\n"
    "check      search every line of LISTFILE (a GBK text, CR LF lines) and report\n"
    "           \"N/TOTAL<TAB>question\", then each hit indented by two spaces.\n"
    "           Exit status 0 when any line has a hit, 1 otherwise.\n"
    "convert    write FILE (or standard input) as the program stores a bank:\n"
    "           every line normalised, the quoted form converted, CR LF line ends.\n"
    "dedup      write the distinct non-empty lines of FILE (or standard input)\n"
    "           in byte order, CR LF line ends.\n"
    "pinyin     print the pinyin initials of TEXT.\n"
    "normalize  print TEXT normalised as a typed question is.\n"
    "\n"
    "--bank FILE    main bank file (GBK); repeat to append several. Default: built in.\n"
    "--custom FILE  custom bank file (GBK), used as read. Default: built in.\n"
    "--answers      print the answer (the text between the answer markers) of each hit.\n"
    "--gbk          TEXT is GBK bytes and output is GBK bytes; otherwise TEXT is\n"
    "               UTF-8 and output is UTF-8.\n"
    "FILE \"-\" is standard input. convert and dedup always write GBK bank files.\n"
    "Errors go to standard error, exit status 2.\n";

// One row of kCommands: which options the command accepts (`banks` allows both --bank and
// --custom), how many operands it takes, and the operand's name for error messages.
struct Command {
    std::string_view name;
    int (*run)(const Options&);
    bool banks, answers, gbk;
    std::size_t minOperands, maxOperands;
    const char* operand;
};

// Looked up by exact name in Run, so an abbreviated command such as "sea" is refused as unknown.
constexpr Command kCommands[] = {
    {"search", Search, true, true, true, 1, 1, "TEXT"},
    {"check", Check, true, false, true, 1, 1, "LISTFILE"},
    {"convert", Convert, false, false, false, 0, 1, "FILE"},
    {"dedup", Dedup, false, false, false, 0, 1, "FILE"},
    {"pinyin", Pinyin, false, false, true, 1, 1, "TEXT"},
    {"normalize", Normalize, false, false, true, 1, 1, "TEXT"},
};

// argv[1] is the command, --help, -h or --version, and the rest are options and operands in any
// order. Returns the exit status; errors are thrown as CliError, which main reports with status 2.
int Run(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string_view name = argv[1];
    if (name == "--help" || name == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("wenyuan-cli %s\n", WENYUAN_VERSION);
        return 0;
    }
    // A linear scan of the table; the names are distinct, so at most one entry matches.
    const Command* command = nullptr;
    for (const auto& c : kCommands) {
        if (c.name == name) command = &c;
    }
    if (!command) throw CliError("unknown command " + std::string(name) + " (see wenyuan-cli --help)");

    Options options;
    bool optionsEnded = false;
    // Options and operands may be mixed, e.g. "search TEXT --bank a.txt" and "search --bank a.txt
    // TEXT" parse the same.
    for (int i = 2; i < argc; ++i) {
        std::string_view arg = argv[i];
        // A lone "-" (standard input) and an empty argument (an empty TEXT) are operands. After
        // "--", everything is an operand, even "--gbk".
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            options.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Errors are thrown as soon as they are met, so --help only shows the usage when no
        // earlier argument failed.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // --bank and --custom take a value, as the next argument or after "=".
        std::string_view option = arg.substr(0, arg.find('='));
        // "--bank=" gives an empty value. Otherwise the next argument is taken as the value, even
        // one that starts with '-'.
        auto value = [&]() -> std::string {
            if (option.size() < arg.size()) return std::string(arg.substr(option.size() + 1));
            if (i + 1 >= argc) throw CliError(std::string(option) + " needs a FILE");
            return argv[++i];
        };
        auto refuse = [&] { throw CliError(std::string(name) + " does not take " + std::string(option)); };
        if (option == "--bank") {
            if (!command->banks) refuse();
            options.banks.push_back(value());
        } else if (option == "--custom") {
            if (!command->banks) refuse();
            options.custom = value();
        } else if (option.size() < arg.size()) {
            throw CliError(std::string(option) + " takes no value");
        } else if (arg == "--answers") {
            if (!command->answers) refuse();
            options.answers = true;
        } else if (arg == "--gbk") {
            if (!command->gbk) refuse();
            options.gbk = true;
        } else {
            throw CliError("unknown option " + std::string(arg) + " (see wenyuan-cli --help)");
        }
    }
    // Counted only after every argument is parsed. For example, "search a b" gets two operands,
    // which is over the maximum of 1, and the error suggests quoting.
    if (options.operands.size() < command->minOperands) {
        throw CliError(std::string(name) + " needs " + command->operand);
    }
    if (options.operands.size() > command->maxOperands) {
        throw CliError(std::string(name) + " takes one " + command->operand + "; got " +
                       std::to_string(options.operands.size()) +
                       (std::string_view(command->operand) == "TEXT" ? " (quote a TEXT with spaces)" : ""));
    }
    return command->run(options);
}

}  // namespace

// The arguments are rebuilt as UTF-8 strings. The pointer array ends with a null, as argv does,
// and points into `args`, which lives until Run returns.
int main(int argc, char** argv) {
    // Done before anything is read or written, so every byte passes through the streams as it is.
    wy::os::UseBinaryStandardStreams();
    try {
        std::vector<std::string> args = wy::os::Utf8Arguments(argc, argv);
        std::vector<char*> pointers;
        for (std::string& arg : args) pointers.push_back(arg.data());
        pointers.push_back(nullptr);
        return Run(static_cast<int>(args.size()), pointers.data());
    } catch (const CliError& e) {
        std::fprintf(stderr, "wenyuan-cli: %s\n", e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "wenyuan-cli: out of memory\n");
    }
    return 2;
}
