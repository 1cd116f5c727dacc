#pragma once
// Global CLFs: coupling loss factors of subsystem pairs that the hybrid model
// keeps apart from its eta matrix and adds to the matrix it solves. They live
// in one container (kind 49) directly and in groups (kind 70): one group per
// source subsystem (named after it, without wave suffix) and the group
// "Common Global CLFs".
//
// Look-up order of a pair for a group name: the pair in that group (or, when
// the group lacks it and fallback is set, the look-up without a group); with
// no such group, the common group, then the container's direct functions.
//
// Text form: a line "[<name>]", the direct CLF blocks, then per group a line
// "[<group>]" followed by its CLF blocks.
#include "core/elements/MElement.h"

class CStdioFile;
class CZuClfFunc;
class CZuData;

class CGClfGroup : public CMElement {
    DECLARE_SERIAL(CGClfGroup)
public:
    static constexpr int kKind = ElementKind::Folder;

    CGClfGroup();
    CGClfGroup(const QString& name, CMElement* owner);

    // The element part (its children are stored with it).
    void Serialize(CArchive& ar) override;
};

class CGClfData : public CMElement {
    DECLARE_SERIAL(CGClfData)
public:
    static constexpr int kKind = ElementKind::GlobalClfData;
    static constexpr int kKindConnected = ElementKind::ConnectedGlobalClf;
    static constexpr int kKindUnconnected = ElementKind::UnconnectedGlobalClf;
    static constexpr int kKindClf = ElementKind::ClfFunction;
    static const char* const kCommonGroupName; // "Common Global CLFs"

    CGClfData();
    CGClfData(CMElement* owner, int bandType, double startFreq, double endFreq);

    int GetBandType() const { return m_nBandType; }
    double GetStartFreq() const { return m_dStartFreq; }
    double GetEndFreq() const { return m_dEndFreq; }

    // The group of a subsystem (wave suffix removed); with symmetric set, a
    // missing group is looked for under the mirrored name. Null when absent.
    CMElement* FindGroup(const QString& name, BOOL symmetric) const;
    CMElement* AddGroup(const QString& name);
    CMElement* GetCommonGroup() const;
    CMElement* GetOrAddCommonGroup();

    // The global CLF of a pair (see the look-up order above); null group
    // name: no group.
    CZuClfFunc* FindGlobalClf(const QString& a, const QString& b, const QString& group, BOOL fallback) const;
    // The CLFs from a to b of bands 0 .. count-1. Every entry is first set to
    // kZuNoValue; 0 when the pair has no global CLF or count exceeds its band
    // count (nothing more written).
    int ExtractGlobalClf(const QString& a, const QString& b, double* values, UINT count, const QString& group);
    // The CLF from a to b at a band, kZuNoValue without one or out of range.
    double ExtractGlobalClf(const QString& a, const QString& b, int band, const QString& group);
    // The pair's global CLF, made in the common group when missing (named
    // after the connection value), filled from the source's CLFs when a
    // source is given. Null for a = b.
    CZuClfFunc* GetOrCreateGlobalClf(const QString& a, const QString& b, int connection, CZuData* source);

    // Text form; non-zero on success.
    virtual int Export(CStdioFile& file);
    virtual int Import(CStdioFile& file);

    // The element part, band type (32-bit), start and end frequency (doubles).
    void Serialize(CArchive& ar) override;

private:
    int BandCount() const;
    double BandFreq(int i) const;
    // Reads CLF blocks into target until one cannot be read.
    void ReadClfBlocks(CStdioFile& file, CMElement* target);

    int m_nBandType = -1;
    double m_dStartFreq = 0.0;
    double m_dEndFreq = 0.0;
};

// The first direct child of parent that is a CLF function of the pair in
// either order, or null.
CZuClfFunc* FindPairClf(const CMElement* parent, const QString& a, const QString& b);
// Names a global CLF after its pair's connection value: 1 or 17 in the low
// byte gives kind 82 and string 7026, anything else kind 83 and string 7027.
void NameGlobalClf(CZuClfFunc* func, int connection);

namespace GClfIds {
constexpr UINT ConnectedName = 7026;
constexpr UINT UnconnectedName = 7027;
} // namespace GClfIds
