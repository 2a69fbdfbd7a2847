#pragma once

#include "VantorBuild.h"
#include "ota/IDEServices.h"
#include "ota/Interface.h"

// Interface queries with the identifiers of this build's IDE.
namespace vantor::inline VANTOR_BUILD_NS {

template <class I>
constexpr const ota::TGUID& IIDOf() {
  return ota::IIDOf<I>(kVantorBuild);
}

// The interface I of obj; raises rtl::EIntfCastError when obj is empty or lacks it.
template <class I, class P>
ota::IntfPtr<I> QueryCast(const P& obj) {
  return ota::QueryByCast<I>(obj, IIDOf<I>());
}

// The interface I of obj, or an empty reference.
template <class I, class P>
ota::IntfPtr<I> QueryTest(const P& obj) {
  return ota::QueryByTest<I>(obj, IIDOf<I>());
}

// One of the IDE's services, queried by cast from the global services object.
template <class I>
ota::IntfPtr<I> IDEService() {
  return QueryCast<I>(ota::BorlandIDEServices);
}

} // namespace vantor::inline VANTOR_BUILD_NS
