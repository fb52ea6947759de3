/*
 * The VM's compiler interface, com.orvel.tarvosa.lang.JitVmInterface, reached through reflection
 * as any code could reach it: every native that would run, write or free native code or install
 * it refuses and the VM carries on; a method's bytecode matches its class file but for the
 * reader's own rewrites; the profiler answers Methods or null; a String is no method record.
 */
import java.io.DataInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.Constructor;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.function.IntSupplier;

public class JitVmInterfaceNatives {
    static Class<?> jit;

    static Method native0(String name) {
        for (Method m : jit.getDeclaredMethods()) {
            if (m.getName().equals(name)) {
                return m;
            }
        }
        throw new IllegalStateException("no native " + name);
    }

    // The native's result, or what it threw, on one line.
    static String call(String name, Object... args) {
        try {
            Object result = native0(name).invoke(null, args);
            return name + " -> " + result;
        } catch (InvocationTargetException e) {
            Throwable t = e.getCause();
            String message = t.getMessage() == null ? "" : ": " + t.getMessage().replace("\n", "\\n");
            return name + " threw " + t.getClass().getName() + message;
        } catch (IllegalAccessException e) {
            return name + " inaccessible";
        }
    }

    static long routine(String name) throws Exception {
        return (Long) native0(name).invoke(null);
    }

    // ---- Refused natives -----------------------------------------------------------------------

    static void refusals() throws Exception {
        long halt = routine("nativeRoutineTarvosaHalt");
        byte[] ret = {(byte) 0xC3};
        Method self = JitVmInterfaceNatives.class.getDeclaredMethod("sample", int.class, int.class);
        Object[][] calls = {
            {"functionCall_L_IL", halt, 1, 2L},
            {"determineAdrOfSetjmp", halt},
            {"writeCode", halt, ret, null},
            {"initExecutableMemory", -1L},
            {"allocExecutableMemory", 0L, 4096},
            {"freeExecutableMemory", halt},
            {"changedMethodToCompiledMode", self, halt, halt},
            {"changeMethodToInterpretedMode", self},
            {"getCompiledCodeAddress", halt},
            {"getCompiledStubAddress", halt},
            {"registerJNIStub", halt, self},
            {"registerJNIReverseStub", halt, self},
            {"registerJBIReverseStub", halt, self},
            {"registerReverseStub", halt, self},
            {"cPoolUtf8", String.class, 1},
            {"methodOffset", self},
            {"interfaceId", Runnable.class},
            {"cPoolInteger", String.class, 1},
            {"cPoolMethod", String.class, 1},
            {"nativeGetFeatureName", self},
            {"getCompiledCodeSize", halt},
            {"nativeRoutineIncrementBCCounter"},
            {"threadRescheduleOffset"},
            {"FIELD_OFFSET"},
            {"getHelperFunction", 3},
        };
        for (Object[] c : calls) {
            Object[] args = new Object[c.length - 1];
            System.arraycopy(c, 1, args, 0, args.length);
            System.out.println(call((String) c[0], args));
        }
    }

    // ---- Bytecode ------------------------------------------------------------------------------

    // Not run before its code is read, so that only the class reader's rewrites show; run at the
    // end, after the refused natives tried to change its mode, it still runs interpreted.
    static double sample(int a, int b) {
        IntSupplier first = () -> a;
        IntSupplier second = () -> b;
        double x = a, y = b;
        double z = x * y + x;
        try {
            return z + first.getAsInt() / second.getAsInt();
        } catch (ArithmeticException e) {
            return -1;
        }
    }

    // The Code attribute of a method of this class, from its class file.
    static final class ClassFileCode {
        byte[] code;
        int[] handlers;
    }

    static ClassFileCode classFileCode(String name, String descriptor) throws IOException {
        InputStream in = JitVmInterfaceNatives.class.getResourceAsStream("JitVmInterfaceNatives.class");
        DataInputStream data = new DataInputStream(in);
        data.readInt();
        data.readInt();
        int count = data.readUnsignedShort();
        String[] utf8 = new String[count];
        for (int i = 1; i < count; i++) {
            int tag = data.readUnsignedByte();
            switch (tag) {
                case 1: utf8[i] = data.readUTF(); break;
                case 5: case 6: data.skipBytes(8); i++; break;
                case 7: case 8: case 16: data.skipBytes(2); break;
                case 15: data.skipBytes(3); break;
                default: data.skipBytes(4); break;
            }
        }
        data.skipBytes(6);
        data.skipBytes(2 * data.readUnsignedShort());
        int fields = data.readUnsignedShort();
        for (int i = 0; i < fields; i++) {
            data.skipBytes(6);
            skipAttributes(data);
        }
        int methods = data.readUnsignedShort();
        for (int i = 0; i < methods; i++) {
            data.skipBytes(2);
            String n = utf8[data.readUnsignedShort()];
            String d = utf8[data.readUnsignedShort()];
            int attributes = data.readUnsignedShort();
            for (int k = 0; k < attributes; k++) {
                String attribute = utf8[data.readUnsignedShort()];
                int length = data.readInt();
                if (!attribute.equals("Code") || !n.equals(name) || !d.equals(descriptor)) {
                    data.skipBytes(length);
                    continue;
                }
                ClassFileCode result = new ClassFileCode();
                data.skipBytes(4);
                result.code = new byte[data.readInt()];
                data.readFully(result.code);
                result.handlers = new int[4 * data.readUnsignedShort()];
                for (int h = 0; h < result.handlers.length; h++) {
                    result.handlers[h] = data.readUnsignedShort();
                }
                return result;
            }
        }
        throw new IOException("no code for " + name + descriptor);
    }

    static void skipAttributes(DataInputStream data) throws IOException {
        int attributes = data.readUnsignedShort();
        for (int k = 0; k < attributes; k++) {
            data.skipBytes(2);
            data.skipBytes(data.readInt());
        }
    }

    static String hex(int b) {
        return String.format("0x%02x", b & 0xFF);
    }

    static void bytecode() throws Exception {
        Method sample = JitVmInterfaceNatives.class.getDeclaredMethod("sample", int.class, int.class);
        ClassFileCode file = classFileCode("sample", "(II)D");
        byte[] vm = (byte[]) native0("getByteCode").invoke(null, sample);
        System.out.println("code length " + vm.length + " of " + file.code.length
                + ", getByteCodeSize " + native0("getByteCodeSize").invoke(null, sample));
        // The class reader numbers invokedynamic's call sites in its operand's last two bytes,
        // and writes fused steps (the VM's opcodes 0xe2 and up) over runs of double arithmetic.
        for (int pc = 0; pc < vm.length; pc++) {
            if (vm[pc] == file.code[pc]) {
                continue;
            }
            String why = (vm[pc] & 0xFF) >= 0xE2 ? "fused step over " : "call-site number over ";
            System.out.println("  pc " + pc + ": " + why + hex(file.code[pc]) + " is " + hex(vm[pc]));
        }
        int[] handlers = (int[]) native0("exceptionTable").invoke(null, sample);
        System.out.println("exception table as in the class file: "
                + java.util.Arrays.equals(handlers, file.handlers) + " (" + handlers.length / 4
                + " handler)");
        Method noCode = Runnable.class.getDeclaredMethod("run");
        System.out.println(call("getByteCode", noCode));
        System.out.println(call("getByteCodeSize", noCode));
        System.out.println(call("isNativeMethod", System.class.getDeclaredMethod("arraycopy",
                Object.class, int.class, Object.class, int.class, int.class)));
        System.out.println(call("getByteCode", "not a member"));
        System.out.println(call("getByteCode", (Object) null));
    }

    // ---- Answers about objects and members ------------------------------------------------------

    static void answers() throws Exception {
        Method sample = JitVmInterfaceNatives.class.getDeclaredMethod("sample", int.class, int.class);
        boolean has = (Boolean) native0("hasReverseStub").invoke(null, sample);
        long stub = (Long) native0("getReverseStub").invoke(null, sample);
        System.out.println("reverse stub answers agree: " + (has == (stub != 0)));
        System.out.println("static flag of sample: "
                + (((Integer) native0("getAccessFlags").invoke(null, sample) & 0x8) != 0));
        long loader = (Long) native0("uniqueClassLoaderID")
                .invoke(null, ClassLoader.getSystemClassLoader());
        System.out.println("system loader numbered: " + (loader > 0));
        System.out.println(call("uniqueClassLoaderID", (Object) null));
        System.out.println("object address: " + ((Long) native0("adrOfObject").invoke(null, "x") != 0));
        System.out.println(call("adrOfObject", (Object) null));
        System.out.println(call("getSizeOfFreeExecutableMemory"));
        System.out.println(call("JNIStubUsedClear"));
        System.out.println(call("sizeOfJumpBuffer"));
        System.out.println(call("ARRAY64_ALIGNED"));
        System.out.println(call("nativeRoutineSetJump"));
    }

    // ---- Profiler and method records -----------------------------------------------------------

    static volatile boolean stop;

    static boolean methodsOrNull(Object[] answers) {
        for (Object o : answers) {
            if (o != null && !(o instanceof Method) && !(o instanceof Constructor)) {
                return false;
            }
        }
        return true;
    }

    static void profiler() throws Exception {
        Thread spinner = new Thread(() -> {
            long n = 0;
            while (!stop) {
                n++;
            }
        });
        spinner.start();
        System.out.println(call("initializeProfiler", 0));
        System.out.println(call("initializeProfiler", 4));
        System.out.println(call("initializeProfiler", 4));
        boolean sampled = false, allMethodsOrNull = true;
        for (int attempt = 0; attempt < 200 && !sampled; attempt++) {
            Thread.yield();
            native0("performSampleOnPreemptedMethod").invoke(null);
            Object[] answers = new Object[4];
            for (int i = 0; i < 4; i++) {
                answers[i] = native0("getPreemptedMethodByIndex").invoke(null, i);
                sampled |= answers[i] != null;
            }
            allMethodsOrNull &= methodsOrNull(answers);
            native0("grabMethods").invoke(null);
            allMethodsOrNull &= methodsOrNull(new Object[] {
                native0("getPreemptedMethodByIndex").invoke(null, 0),
                native0("nativeGetPreemptedMethod").invoke(null)});
        }
        System.out.println("sampled a ready thread: " + sampled);
        System.out.println("every answer a Method, a Constructor or null: " + allMethodsOrNull);
        System.out.println(call("getPreemptedMethodByIndex", 4));
        System.out.println(call("getPreemptedMethodByIndex", -1));
        stop = true;
        spinner.join();
        System.out.println(call("nativeGetMember", "a string"));
        System.out.println(call("nativeGetMember", (Object) null));
    }

    public static void main(String[] args) throws Exception {
        jit = Class.forName("com.orvel.tarvosa.lang.JitVmInterface");
        System.out.println("natives: " + jit.getDeclaredMethods().length);
        refusals();
        bytecode();
        answers();
        profiler();
        System.out.println("the VM carries on: " + sample(6, 3));
    }
}
