#include "Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner)
    : FOwner(AOwner) {
    if (FOwner)
        FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (FOwner)
        std::erase(FOwner->FComponents, this);
}

void TComponent::DestroyComponents() {
    // Newest first: children go before the containers they were placed in.
    while (!FComponents.empty())
        delete FComponents.back();
}
