#include "TapiProvider.h"

#include "SimulatedTapiProvider.h"

#include <QMutex>

namespace
{
QMutex providerMutex;
std::shared_ptr<TapiProvider> installedProvider;

// This platform has no telephony service of its own: until one is installed, a provider
// without line devices, on which `Create` finds no lines.
std::shared_ptr<TapiProvider> emptyProvider()
{
    return std::make_shared<SimulatedTapiProvider>();
}
}

std::shared_ptr<TapiProvider> tapiProvider()
{
    QMutexLocker lock(&providerMutex);
    if (!installedProvider)
        installedProvider = emptyProvider();
    return installedProvider;
}

void installTapiProvider(std::shared_ptr<TapiProvider> provider)
{
    QMutexLocker lock(&providerMutex);
    installedProvider = std::move(provider);
}
