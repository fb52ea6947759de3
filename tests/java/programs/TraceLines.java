/*
 * Stack trace lines of frames that called out of an instruction that is no invoke: a 2-byte
 * ldc of a class, method type or method handle whose class a loader is asked for, anewarray,
 * checkcast and multianewarray that ask the loader too, and static initialisers that fail in
 * such an ldc under a new and a getstatic. Each instruction stands on a line of its own after a
 * call on the line before, whose line a wrong guess at the instruction's length would give.
 */
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import lib.ClassFileWriter;

public class TraceLines {
    public static void mark() {
    }

    public static class TargetLdc {
    }

    public static class TargetArray {
    }

    public static class TargetCast {
    }

    public static class TargetMulti {
    }

    public static class TargetType {
    }

    public static class TargetHandle {
        public static void run() {
        }
    }

    // Run from a class the loader below defines, so that each constant comes to that loader.
    public static class Probe {
        public static void run() {
            ldcClass();
            arrays();
            cast();
            try {
                newHolder();
            } catch (ExceptionInInitializerError e) {
                printTrace("new", e.getCause());
            }
            try {
                getHolder();
            } catch (ExceptionInInitializerError e) {
                printTrace("getstatic", e.getCause());
            }
        }

        static Object ldcClass() {
            mark();
            return TargetLdc.class;
        }

        static Object arrays() {
            mark();
            Object one = new TargetArray[2];
            mark();
            return new TargetMulti[2][3];
        }

        static Object cast() {
            Object text = "text";
            mark();
            try {
                return (TargetCast) text;
            } catch (ClassCastException e) {
                return null;
            }
        }

        static Object newHolder() {
            mark();
            return new ProbeHolderNew();
        }

        static int getHolder() {
            mark();
            return ProbeHolderGet.VALUE;
        }
    }

    public static class ProbeHolderNew {
        static final Object TYPE;

        static {
            mark();
            TYPE = TargetRefusedNew.class;
        }
    }

    public static class ProbeHolderGet {
        static int VALUE;
        static final Object TYPE;

        static {
            mark();
            TYPE = TargetRefusedGet.class;
        }
    }

    public static class TargetRefusedNew {
    }

    public static class TargetRefusedGet {
    }

    public static boolean isProbe(String className) {
        return className.startsWith("TraceLines$Probe") || className.equals("LdcProbe");
    }

    // The frames of the probe classes in t's trace, with their lines.
    public static void printTrace(String what, Throwable t) {
        StringBuilder b = new StringBuilder(what);
        for (StackTraceElement e : t.getStackTrace()) {
            if (isProbe(e.getClassName())) {
                b.append(' ').append(e.getClassName()).append('.').append(e.getMethodName())
                        .append(':').append(e.getLineNumber());
            }
        }
        System.out.println(b);
    }

    // LdcProbe: an ldc of a method type and of a method handle, each after a call on the line
    // before (lines 200 and 201, 210 and 211), which javac never writes into a method's code.
    static byte[] ldcProbe() {
        ClassFileWriter w = new ClassFileWriter("LdcProbe", "java/lang/Object", 52);
        int mark = w.methodRef("TraceLines", "mark", "()V");
        int type = w.methodType("(LTraceLines$TargetType;)V");
        int handle = w.methodHandle(6, w.methodRef("TraceLines$TargetHandle", "run", "()V"));
        int access = ClassFileWriter.PUBLIC | ClassFileWriter.STATIC;
        w.methodWithLines(access, "type", "()V", 1, 0, ldcAfterMark(mark, type),
                          new int[] {0, 200, 3, 201});
        w.methodWithLines(access, "handle", "()V", 1, 0, ldcAfterMark(mark, handle),
                          new int[] {0, 210, 3, 211});
        return w.bytes();
    }

    // invokestatic mark, ldc constant, pop, return.
    static byte[] ldcAfterMark(int mark, int constant) {
        return new byte[] {(byte) 0xb8, (byte) (mark >> 8), (byte) mark, 0x12, (byte) constant,
                           0x57, (byte) 0xb1};
    }

    // Defines the probe classes itself; prints the probe frames under each request for a
    // target and refuses the targets whose names say so.
    static class Reporting extends ClassLoader {
        Reporting() {
            super(TraceLines.class.getClassLoader());
        }

        @Override
        protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
            if (isProbe(name)) {
                synchronized (getClassLoadingLock(name)) {
                    Class<?> c = findLoadedClass(name);
                    return c != null ? c : define(name);
                }
            }
            if (name.startsWith("TraceLines$Target")) printTrace(name, new Throwable());
            if (name.startsWith("TraceLines$TargetRefused"))
                throw new IllegalStateException("refused " + name);
            return super.loadClass(name, resolve);
        }

        private Class<?> define(String name) throws ClassNotFoundException {
            byte[] bytes = name.equals("LdcProbe") ? ldcProbe() : read(name + ".class");
            return defineClass(name, bytes, 0, bytes.length);
        }

        private static byte[] read(String resource) throws ClassNotFoundException {
            try (InputStream in = TraceLines.class.getResourceAsStream("/" + resource)) {
                ByteArrayOutputStream out = new ByteArrayOutputStream();
                byte[] buffer = new byte[4096];
                for (int n; (n = in.read(buffer)) > 0;) out.write(buffer, 0, n);
                return out.toByteArray();
            } catch (IOException e) {
                throw new ClassNotFoundException(resource, e);
            }
        }
    }

    public static void main(String[] args) throws Exception {
        Reporting loader = new Reporting();
        loader.loadClass("TraceLines$Probe").getMethod("run").invoke(null);
        Class<?> ldc = loader.loadClass("LdcProbe");
        ldc.getMethod("type").invoke(null);
        ldc.getMethod("handle").invoke(null);
    }
}
