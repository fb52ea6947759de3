/*
 * Classes a compiler never writes, made by lib.ClassFileWriter and defined through the program's
 * own loader: each is refused with a VerifyError or a ClassFormatError, the same again on its
 * second use, or verified and run. The messages after the error's class are this VM's own.
 */
import lib.ClassFileWriter;

public class VerifyErrors {
    private static final int PUBLIC_STATIC = ClassFileWriter.PUBLIC | ClassFileWriter.STATIC;

    private interface Shape {
        void add(ClassFileWriter w);
    }

    private static final class Loader extends ClassLoader {
        Class<?> define(String name, byte[] bytes) {
            return defineClass(name, bytes, 0, bytes.length);
        }
    }

    private static byte[] code(int... bytes) {
        byte[] code = new byte[bytes.length];
        for (int i = 0; i < bytes.length; i++) code[i] = (byte) bytes[i];
        return code;
    }

    /** A public static run()I with the code. */
    private static Shape run(int maxStack, int maxLocals, int... bytes) {
        return w -> w.method(PUBLIC_STATIC, "run", "()I", maxStack, maxLocals, code(bytes));
    }

    private static void row(String name, int major, Shape shape) {
        ClassFileWriter w = new ClassFileWriter("v/" + name, "java/lang/Object", major);
        shape.add(w);
        Loader loader = new Loader();
        Class<?> c;
        try {
            c = loader.define("v." + name, w.bytes());
        } catch (ClassFormatError e) {
            System.out.println(name + ": " + e);
            return;
        }
        use(name, loader, c);
    }

    private static void use(String name, Loader loader, Class<?> c) {
        for (int use = 1; use <= 2; use++) {
            try {
                Class.forName(c.getName(), true, loader);
                System.out.println(name + ": verified, run() = " + c.getMethod("run").invoke(null));
            } catch (VerifyError e) {
                System.out.println(name + " (use " + use + "): " + e);
            } catch (ReflectiveOperationException e) {
                System.out.println(name + ": " + e);
            }
        }
    }

    // Reflection on the constant pool resolves a method entry before the class is verified,
    // which then reads the entry's symbolic form.
    private static void resolvedFirst() throws ReflectiveOperationException {
        ClassFileWriter w = new ClassFileWriter("v/ResolvedFirst", "java/lang/Object", 52);
        int abs = w.methodRef("java/lang/Math", "abs", "(I)I");
        w.method(PUBLIC_STATIC, "run", "()I", 1, 0, code(0x02, 0xb8, abs >> 8, abs, 0xac));
        Loader loader = new Loader();
        Class<?> c = loader.define("v.ResolvedFirst", w.bytes());
        Object access = Class.forName("sun.misc.SharedSecrets").getMethod("getJavaLangAccess")
                .invoke(null);
        Object pool = Class.forName("sun.misc.JavaLangAccess")
                .getMethod("getConstantPool", Class.class).invoke(access, c);
        Object method = pool.getClass().getMethod("getMethodAt", int.class).invoke(pool, abs);
        System.out.println("ResolvedFirst: pool entry " + method);
        use("ResolvedFirst", loader, c);
    }

    // A type check that loads a class its loader cannot find: NoClassDefFoundError caused by the
    // loader's ClassNotFoundException.
    private static void absentClass() throws ClassNotFoundException {
        ClassFileWriter w = new ClassFileWriter("v/NeedsAbsent", "java/lang/Object", 52);
        w.method(PUBLIC_STATIC, "widen", "(Lv/Absent;)Ljava/lang/Number;", 1, 1, code(0x2a, 0xb0));
        Loader loader = new Loader();
        Class<?> c = loader.define("v.NeedsAbsent", w.bytes());
        try {
            Class.forName(c.getName(), true, loader);
            System.out.println("NeedsAbsent: verified");
        } catch (NoClassDefFoundError e) {
            System.out.println("NeedsAbsent: " + e + ", caused by " + e.getCause());
        }
    }

    public static void main(String[] args) throws ReflectiveOperationException {
        row("Accepted", 52, run(1, 0, 0x10, 7, 0xac));
        row("IntPlusFloat", 52, run(2, 0, 0x03, 0x0b, 0x60, 0xac));
        row("StackUnderflow", 52, run(1, 0, 0x57, 0x03, 0xac));
        row("TooDeep", 52, run(1, 0, 0x03, 0x03, 0x60, 0xac));
        row("OffTheEnd", 52, run(1, 0, 0x03, 0x57));
        row("JumpOutside", 52, run(1, 0, 0xa7, 0x00, 0x64));
        row("UnknownOpcode", 52, run(1, 0, 0xcb));
        row("UseBeforeInit", 52, w -> {
            int object = w.cls("java/lang/Object");
            int hash = w.methodRef("java/lang/Object", "hashCode", "()I");
            w.method(PUBLIC_STATIC, "run", "()I", 2, 0,
                     code(0xbb, object >> 8, object, 0xb6, hash >> 8, hash, 0xac));
        });
        row("NoSuperCall", 52, w -> {
            w.method(ClassFileWriter.PUBLIC, "<init>", "()V", 0, 1, code(0xb1));
            run(1, 0, 0x04, 0xac).add(w);
        });
        // The second handler's code treats its exception as an int.
        row("SecondHandler", 52, w -> {
            int runtime = w.cls("java/lang/RuntimeException");
            w.method(PUBLIC_STATIC, "run", "()I", 1, 0,
                     code(0x03, 0x57, 0x04, 0xac, 0x57, 0x04, 0xac, 0x74, 0xac),
                     0, 2, 4, 0, 0, 2, 7, runtime);
        });
        row("JsrIn52", 52, run(1, 1, 0xa8, 0x00, 0x04, 0xb1, 0x4b, 0xa9, 0x00));
        // iconst_1, istore_0, jsr +5, iload_0, ireturn; astore_1, iinc 0 41, ret 1
        row("Jsr49", 49, run(1, 2, 0x04, 0x3b, 0xa8, 0x00, 0x05, 0x1a, 0xac, 0x4c, 0x84, 0x00,
                             0x29, 0xa9, 0x01));
        row("ReturnAddressLoaded", 49, run(1, 1, 0xa8, 0x00, 0x04, 0xac, 0x4b, 0x2a, 0xac));
        row("EmptyCode", 52, run(1, 0));
        resolvedFirst();
        absentClass();
    }
}
