/*
 * Tests how interfaced objects answer queries, through raw QueryInterface and through the
 * QueryByCast and QueryByTest helpers. The probe objects count their destruction in an int owned
 * by the test, and RefCount shows whether a query left a reference behind. Queries are made with
 * the identifiers of both builds, 90 and 60, since an object has to answer either. A failed query
 * clears the out argument, QueryByCast raises, and QueryByTest gives an empty pointer.
 */
#include "ProbeObjects.h"

#include "ota/IDEServices.h"
#include "ota/Interface.h"

#include <gtest/gtest.h>

namespace {

using namespace ota;
using ota_test::TProbeBuffer;
using ota_test::TProbeReader;
using ota_test::TProbeServices;

// Queries obj for iid the raw way and says whether the answer is obj as I.
template <class I, class Object>
bool AnswersAs(Object* obj, const TGUID& iid) {
  void* intf = nullptr;
  // The cast picks the part of the object that implements I, so the query enters through that
  // interface and not through another base.
  const int32_t result = static_cast<I*>(obj)->QueryInterface(iid, &intf);
  if (result != S_OK) return false;
  // A successful query took a reference for the caller. Without this Release the count checks in
  // the tests would be off and the object would never be freed.
  static_cast<I*>(intf)->Release();
  return intf == static_cast<I*>(obj);
}

TEST(InterfacedObjectTest, AnEditBufferAnswersItsWholeChainInBothBuilds) {
  int destroyed = 0;
  auto* buffer = new TProbeBuffer("Unit1.pas", &destroyed);
  // A new object starts with a count of zero, so holder takes the first reference and owns the
  // object; buffer stays as a plain pointer for the checks.
  IntfPtr<IOTAEditBuffer> holder(buffer);

  for (int build : {90, 60}) {
    SCOPED_TRACE(build);
    EXPECT_TRUE(AnswersAs<IOTAEditBuffer>(buffer, IIDOf<IOTAEditBuffer>(build)));
    EXPECT_TRUE(AnswersAs<IOTASourceEditor>(buffer, IIDOf<IOTASourceEditor>(build)));
    EXPECT_TRUE(AnswersAs<IOTAEditor>(buffer, IIDOf<IOTAEditor>(build)));
    EXPECT_TRUE(AnswersAs<IOTANotifier>(buffer, IIDOf<IOTANotifier>(build)));
    EXPECT_TRUE(AnswersAs<IInterface>(buffer, IIDOf<IInterface>(build)));
  }
  // The ten queries above, five for each build, must have given back every reference, leaving the
  // one of holder.
  EXPECT_EQ(buffer->RefCount(), 1);
}

TEST(InterfacedObjectTest, AnInterfaceNotImplementedIsRefusedAndTheOutArgumentCleared) {
  int destroyed = 0;
  auto* buffer = new TProbeBuffer("Unit1.pas", &destroyed);
  IntfPtr<IOTAEditBuffer> holder(buffer);

  const TGUID refused[] = {IOTAModule::IID90, IOTAModule::IID60, IOTAEditReader::IID90,
                           IOTAServices::IID60};
  for (const TGUID& iid : refused) {
    void* intf = buffer; // stale garbage that must not survive
    EXPECT_EQ(holder->QueryInterface(iid, &intf), E_NOINTERFACE);
    EXPECT_EQ(intf, nullptr);
  }
  EXPECT_EQ(buffer->RefCount(), 1);
}

TEST(InterfacedObjectTest, EachServiceOfAServicesObjectReachesItsOwnOperations) {
  int destroyed = 0;
  IntfPtr<IBorlandIDEServices> services(new TProbeServices(&destroyed));

  for (int build : {90, 60}) {
    SCOPED_TRACE(build);
    // The object has several interface bases, so the query must return the address of the message
    // services part. A call through the address of another base would land in the wrong operation,
    // which the recorded message would show.
    auto messages = QueryByCast<IOTAMessageServices>(services, IIDOf<IOTAMessageServices>(build));
    messages->AddToolMessage("Unit2.pas", "renamed", "[Rename]", 3, 7);
    EXPECT_EQ(static_cast<TProbeServices*>(services.Get())->LastMessage,
              "[Rename] Unit2.pas(3,7): renamed");

    // This query starts from the message services, so one service must lead to its sibling and not
    // only the main interface to each.
    auto editors = QueryByCast<IOTAEditorServices>(messages, IIDOf<IOTAEditorServices>(build));
    EXPECT_FALSE(editors->GetTopBuffer());
  }
  // Both query results are local to the loop body and have released their references by now.
  EXPECT_EQ(static_cast<TProbeServices*>(services.Get())->RefCount(), 1);
}

TEST(InterfacedObjectTest, EveryQueryForIInterfaceGivesTheSamePointer) {
  int destroyed = 0;
  IntfPtr<IBorlandIDEServices> services(new TProbeServices(&destroyed));
  auto editors = QueryByCast<IOTAEditorServices>(services, IOTAEditorServices::IID90);
  auto messages = QueryByCast<IOTAMessageServices>(services, IOTAMessageServices::IID90);

  // The object's identity is its IInterface pointer, so it may depend neither on the interface
  // that was asked nor on which build's identifier was used.
  auto identity = QueryByCast<IInterface>(services, IInterface::IID90);
  EXPECT_EQ(QueryByCast<IInterface>(editors, IInterface::IID90).Get(), identity.Get());
  EXPECT_EQ(QueryByCast<IInterface>(messages, IInterface::IID60).Get(), identity.Get());
}

TEST(InterfacedObjectTest, QueryByCastRaisesTheInterfaceCastErrorForAMissingInterface) {
  int destroyed = 0;
  {
    // The inner block ends the life of reader before the destruction count is checked.
    IntfPtr<IOTAEditReader> reader(new TProbeReader("text", &destroyed));
    try {
      QueryByCast<IOTAEditWriter>(reader, IOTAEditWriter::IID90);
      FAIL() << "no exception";
    } catch (const rtl::EIntfCastError& e) {
      EXPECT_EQ(e.Message(), "Interface not supported");
    }
  }
  EXPECT_EQ(destroyed, 1); // the failed query left no reference behind
}

TEST(InterfacedObjectTest, QueryByCastOnNothingRaisesTheInterfaceCastError) {
  // A null pointer and an empty reference both count as a failed cast, so the caller gets the
  // exception and no null result.
  EXPECT_THROW(QueryByCast<IOTAModuleServices>(nullptr, IOTAModuleServices::IID90),
               rtl::EIntfCastError);
  EXPECT_THROW(QueryByCast<IOTAModule>(IntfPtr<IOTAEditor>(), IOTAModule::IID60),
               rtl::EIntfCastError);
}

TEST(InterfacedObjectTest, QueryByTestGivesNothingInsteadOfRaising) {
  int destroyed = 0;
  IntfPtr<IOTAEditBuffer> buffer(new TProbeBuffer("Unit1.pas", &destroyed));
  IntfPtr<IOTAEditor> editor = buffer;

  EXPECT_TRUE(QueryByTest<IOTASourceEditor>(editor, IOTASourceEditor::IID60));
  EXPECT_FALSE(QueryByTest<IOTAProjectGroup>(editor, IOTAProjectGroup::IID90));
  // Empty input is an ordinary "no" here, where QueryByCast would raise.
  EXPECT_FALSE(QueryByTest<IOTAProjectGroup>(IntfPtr<IOTAModule>(), IOTAProjectGroup::IID90));
  EXPECT_FALSE(QueryByTest<IOTAEditor>(nullptr, IOTAEditor::IID90));
}

TEST(InterfacedObjectTest, AQueryResultKeepsTheObjectAliveOnItsOwn) {
  int destroyed = 0;
  IntfPtr<IOTAEditor> editor;
  {
    IntfPtr<IOTAEditBuffer> buffer(new TProbeBuffer("Unit1.pas", &destroyed));
    // The result holds a reference of its own, so the end of buffer just below does not free the
    // object.
    editor = QueryByCast<IOTAEditor>(buffer, IOTAEditor::IID90);
  }
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(editor->GetFileName(), "Unit1.pas");
  editor.Reset();
  EXPECT_EQ(destroyed, 1);
}

// A buffer whose file was closed stops being a source editor, while the IDE still holds it.
class TClosableBuffer : public TProbeBuffer {
public:
  using TProbeBuffer::TProbeBuffer;
  // May change while references are out: it affects later queries, and interface pointers already
  // handed out stay as they are.
  bool Closed = false;

protected:
  void* FindInterface(const TGUID& iid) override {
    // The identifiers of both builds are listed, since leaving one out would let a closed buffer
    // still answer under that build. IOTAEditor and IOTANotifier are not in the list and go on to
    // the base class.
    const bool sourceEditor = iid == IOTASourceEditor::IID90 || iid == IOTASourceEditor::IID60 ||
                              iid == IOTAEditBuffer::IID90 || iid == IOTAEditBuffer::IID60;
    if (Closed && sourceEditor) return nullptr;
    return TProbeBuffer::FindInterface(iid);
  }
};

TEST(InterfacedObjectTest, ADerivedClassDecidesWhatItAnswers) {
  int destroyed = 0;
  // Kept as the derived type because Closed cannot be reached through the IOTAEditor reference
  // that owns the object.
  auto* buffer = new TClosableBuffer("Unit1.pas", &destroyed);
  IntfPtr<IOTAEditor> editor(buffer);
  EXPECT_TRUE(QueryByTest<IOTAEditBuffer>(editor, IOTAEditBuffer::IID90));

  buffer->Closed = true;
  EXPECT_FALSE(QueryByTest<IOTASourceEditor>(editor, IOTASourceEditor::IID90));
  EXPECT_FALSE(QueryByTest<IOTAEditBuffer>(editor, IOTAEditBuffer::IID60));
  EXPECT_TRUE(QueryByTest<IOTAEditor>(editor, IOTAEditor::IID60));
}

TEST(InterfacedObjectTest, TheGlobalServicesHoldTheHostsObjectUntilReset) {
  int destroyed = 0;
  // The global must start empty; a leftover object from elsewhere would make the counts below
  // meaningless.
  ASSERT_FALSE(BorlandIDEServices);
  BorlandIDEServices = IntfPtr<IBorlandIDEServices>(new TProbeServices(&destroyed));

  auto messages = QueryByCast<IOTAMessageServices>(BorlandIDEServices, IOTAMessageServices::IID60);
  messages.Reset();
  EXPECT_EQ(destroyed, 0);

  // The reset has to come before the test returns, because the object's destructor writes to
  // destroyed, a local of this test.
  BorlandIDEServices.Reset();
  EXPECT_EQ(destroyed, 1);
}

} // namespace
