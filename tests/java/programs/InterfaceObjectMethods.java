/*
 * An interface method reference meets Object's public instance methods before the methods of
 * the interface's superinterfaces, and Object's non-public ones not at all. J declares toString
 * and clone with bodies (no compiler writes these), I extends J, and C implements I and calls
 * both through I with invokespecial, which runs the resolved method: toString is Object's,
 * clone is J's. K declares nothing: clone and finalize through K, by invokespecial or
 * invokeinterface, find no method.
 */
import java.lang.reflect.InvocationTargetException;
import java.util.HashMap;
import java.util.Map;
import lib.ClassFileWriter;

public class InterfaceObjectMethods {
    static final int INTERFACE = ClassFileWriter.PUBLIC | ClassFileWriter.INTERFACE
            | ClassFileWriter.ABSTRACT;
    static final String[][] CALLS = {
        {"toString", "()Ljava/lang/String;"},
        {"clone", "()Ljava/lang/Object;"},
    };
    // Interface, name, descriptor, and how C calls it.
    static final String[][] THROUGH_K = {
        {"ObjectFirstK", "clone", "()Ljava/lang/Object;", "invokespecial"},
        {"ObjectFirstK", "clone", "()Ljava/lang/Object;", "invokeinterface"},
        {"ObjectFirstK", "finalize", "()V", "invokespecial"},
        {"ObjectFirstK", "finalize", "()V", "invokeinterface"},
    };

    static byte[] superInterface() {
        ClassFileWriter j = new ClassFileWriter("ObjectFirstJ", "java/lang/Object", 52);
        j.access(INTERFACE);
        for (String[] call : CALLS) {
            int text = j.string("J." + call[0]);
            j.method(ClassFileWriter.PUBLIC, call[0], call[1], 1, 1,
                     new byte[] {0x13, (byte) (text >> 8), (byte) text, (byte) 0xb0});
        }
        return j.bytes();
    }

    static byte[] subInterface() {
        ClassFileWriter i = new ClassFileWriter("ObjectFirstI", "java/lang/Object", 52);
        i.access(INTERFACE);
        i.interfaces("ObjectFirstJ");
        return i.bytes();
    }

    static byte[] emptyInterface() {
        ClassFileWriter k = new ClassFileWriter("ObjectFirstK", "java/lang/Object", 52);
        k.access(INTERFACE);
        return k.bytes();
    }

    static byte[] caller() {
        ClassFileWriter c = new ClassFileWriter("ObjectFirstC", "java/lang/Object", 52);
        c.interfaces("ObjectFirstI", "ObjectFirstK");
        c.constructor();
        for (String[] call : CALLS) {
            int ref = c.interfaceMethodRef("ObjectFirstI", call[0], call[1]);
            c.method(ClassFileWriter.PUBLIC, call[0] + "ThroughI", "()Ljava/lang/Object;", 1, 1,
                     new byte[] {0x2a, (byte) 0xb7, (byte) (ref >> 8), (byte) ref, (byte) 0xb0});
        }
        for (String[] call : THROUGH_K) {
            int ref = c.interfaceMethodRef(call[0], call[1], call[2]);
            byte[] invoke = call[3].equals("invokespecial")
                    ? new byte[] {(byte) 0xb7, (byte) (ref >> 8), (byte) ref}
                    : new byte[] {(byte) 0xb9, (byte) (ref >> 8), (byte) ref, 1, 0};
            // aload_0, the call, then the result (aconst_null after a void call), areturn.
            boolean isVoid = call[2].endsWith("V");
            byte[] code = new byte[1 + invoke.length + (isVoid ? 2 : 1)];
            code[0] = 0x2a;
            System.arraycopy(invoke, 0, code, 1, invoke.length);
            if (isVoid) code[code.length - 2] = 0x01;
            code[code.length - 1] = (byte) 0xb0;
            c.method(ClassFileWriter.PUBLIC, callName(call), "()Ljava/lang/Object;", 1, 1, code);
        }
        return c.bytes();
    }

    static String callName(String[] call) {
        return call[1] + "ThroughK" + (call[3].equals("invokespecial") ? "Special" : "Interface");
    }

    static final class Loader extends ClassLoader {
        final Map<String, byte[]> classes = new HashMap<>();

        Loader() {
            super(InterfaceObjectMethods.class.getClassLoader());
            classes.put("ObjectFirstJ", superInterface());
            classes.put("ObjectFirstI", subInterface());
            classes.put("ObjectFirstK", emptyInterface());
            classes.put("ObjectFirstC", caller());
        }

        @Override
        protected Class<?> findClass(String name) throws ClassNotFoundException {
            byte[] bytes = classes.get(name);
            if (bytes == null) throw new ClassNotFoundException(name);
            return defineClass(name, bytes, 0, bytes.length);
        }
    }

    static String call(Object c, String method) throws Exception {
        try {
            return String.valueOf(c.getClass().getMethod(method).invoke(c));
        } catch (InvocationTargetException e) {
            return e.getCause().toString();
        }
    }

    public static void main(String[] args) throws Exception {
        Object c = new Loader().loadClass("ObjectFirstC").newInstance();
        String objects = c.getClass().getName() + "@" + Integer.toHexString(c.hashCode());
        for (String[] call : CALLS) {
            String result = call(c, call[0] + "ThroughI");
            System.out.println(call[0] + ": " + (result.equals(objects) ? "Object." + call[0]
                                                                          : result));
        }
        for (String[] call : THROUGH_K) {
            System.out.println(callName(call) + ": " + call(c, callName(call)));
        }
    }
}
