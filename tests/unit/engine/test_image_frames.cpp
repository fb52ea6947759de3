// Frames of loaded methods: the registers of a frame come from the image's compact code for an
// image method and from the code array for a method read from a class file.
#include "classes/classes_fixture.h"
#include "tarvosa/bytecodes.h"
#include "tarvosa/java_stack.h"

namespace {

// Constants.lines(int): "iload_1" first, four locals (this, k, a, b).
constexpr uint8_t kFirstBytecode = TARVOSA_OP_ILOAD_1;
constexpr int32_t kLinesLocals = 4;

class ImageFrames : public ClassesTest {};

TEST_F(ImageFrames, FramesOfImageAndClassFileMethodsReadTheirCode) {
  TarvosaObject image = v.loaded("cls/Constants");
  TarvosaObject loader = v.newLoader({"java/lang/Object", "java/io/Serializable"});
  TarvosaObject file = NULL;
  ASSERT_EQ(v.define(testClassBytes("cls/Constants"), &file, loader), 0) << v.message();
  v.keep(file);
  ct->callMark = -1;
  for (TarvosaObject cls : {image, file}) {
    SCOPED_TRACE(cls == image ? "image" : "class file");
    TarvosaObject lines = v.findMethod(cls, "lines", "(I)I");
    ASSERT_NE(lines, nullptr);
    int32_t base = ct->stackTop;
    tarvosaInterpreter_pushRef(ct, cls);  // a stand-in receiver
    tarvosaInterpreter_pushInt(ct, 5);
    ct->stackTop = base + kLinesLocals;
    tarvosaInterpreter_pushFrame(ct, lines, NULL, 0);
    tarvosaInterpreter_loadMethodState(ct, lines);

    int32_t h = ct->frameIndex;
    EXPECT_EQ(ct->localsBase, base);
    ASSERT_NE(ct->codeBase, nullptr);
    EXPECT_EQ(ct->codeBase[0], kFirstBytecode);
    EXPECT_EQ(ct->stackBase[h + TARVOSA_FRAME_CODE], tarvosaGC_toWord(ct->codeBase));
    EXPECT_EQ(tarvosaGC_toBlock(ct->refMap[h + TARVOSA_FRAME_CODE]),
              cls == image ? NULL : tarvosaClass_objectAt(lines, TARVOSA_METHOD_BYTECODE));
    EXPECT_EQ(ct->cpool, tarvosaClass_objectAt(lines, TARVOSA_MEMBER_CPOOL));

    tarvosaInterpreter_pushInt(ct, 18);
    tarvosaInterpreter_popFrame(ct, TYPE_ID_INT);
    EXPECT_EQ(ct->stackTop, base + 1);
    EXPECT_EQ(tarvosaInterpreter_popInt(ct), 18);
    EXPECT_EQ(ct->frameIndex, TARVOSA_NO_FRAME);
  }
}

}  // namespace
