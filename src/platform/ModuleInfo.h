#pragma once
// The program file's name, time and version texts; GUID values and the
// project identifier.
#include "platform/Types.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

struct VersionWords {
    int major = 0, minor = 0, patch = 0, build = 0;
};

class CModuleInfo {
public:
    // The running program, with the version set by the build.
    CModuleInfo();
    // An injected module: its path and version words (none: no version resource).
    CModuleInfo(const QString& path, std::optional<VersionWords> fileVersion, std::optional<VersionWords> productVersion);

    QString GetPath() const { return m_path; }
    QString GetFileName() const;
    // Last modification as seconds since 1970; 0 when unknown.
    std::int64_t GetModifiedTime() const;
    QString GetFileVersionText() const;
    QString GetProductVersionText() const;
    // The file version words; none without a path or a version.
    std::optional<VersionWords> GetFileVersion() const;
    // The description and legal notice of the version texts (the running
    // program: its name and its maker's notice).
    QString GetFileDescription() const { return m_path.isEmpty() ? QString() : m_description; }
    QString GetLegalNotice() const { return m_path.isEmpty() ? QString() : m_legalNotice; }
    void SetDescriptionTexts(const QString& description, const QString& legalNotice)
    {
        m_description = description;
        m_legalNotice = legalNotice;
    }

    // Replaces the module information of the running program (tests); reset with nullptr.
    static const CModuleInfo* SetOverride(const CModuleInfo* info);
    static CModuleInfo Current();

private:
    QString m_path;
    std::optional<VersionWords> m_file;
    std::optional<VersionWords> m_product;
    QString m_description;
    QString m_legalNotice;
};

class CUUID {
public:
    CUUID() = default;
    static CUUID CreateNil() { return CUUID(); }
    static CUUID CreateNew();
    // The nil GUID when the text does not parse.
    static CUUID FromString(const QString& text);
    // Lower-case hexadecimal in groups of 8-4-4-4-12, no braces.
    QString ToString() const;
    bool IsNil() const;

    // data1 (32-bit), data2 and data3 (16-bit), data4 (8 bytes), as the system keeps them.
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend bool operator==(const CUUID&, const CUUID&) = default;
};

// The project identifier: a GUID shown as "PID:<guid>".
class CPID : public CUUID {
public:
    CPID() = default;
    explicit CPID(const CUUID& id) : CUUID(id) {}
    QString ToText() const;
};
