#pragma once
// Benchmarks are run by hand from any folder: without VARNO_BUNDLE_DIR in
// the environment they use the language bundles of the build they belong
// to (VARNO_BUILD_BUNDLE_DIR, given by the build). A bundle that cannot be
// loaded is said on the error stream.
#include "platform/Resources.h"
#include "platform/ScopedHook.h"

#include <QByteArray>
#include <QString>
#include <cstdio>

inline bool UseBuildBundles()
{
    if (qEnvironmentVariableIsEmpty("VARNO_BUNDLE_DIR"))
        qputenv("VARNO_BUNDLE_DIR", QByteArray(VARNO_BUILD_BUNDLE_DIR));
    const QString path = BundleFolder() + QStringLiteral("/") + BundleFileName(9);
    auto bundle = CResourceBundle::Load(path);
    if (!bundle) {
        std::fprintf(stderr, "the language bundle %s could not be loaded (build the target varno_bundles)\n",
                     qPrintable(path));
        return false;
    }
    // For the rest of the program.
    InstallHook(SetCurrentBundle, std::move(bundle)).Release();
    return true;
}
