/*
 * An interface method reference meets Object's public instance methods before the methods of
 * the interface's superinterfaces, and Object's protected ones not at all. J declares toString
 * and clone with bodies (no compiler writes these), I extends J, and C implements I and calls
 * both through I with invokespecial, which runs the resolved method: toString is Object's,
 * clone is J's.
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

    static byte[] caller() {
        ClassFileWriter c = new ClassFileWriter("ObjectFirstC", "java/lang/Object", 52);
        c.interfaces("ObjectFirstI");
        c.constructor();
        for (String[] call : CALLS) {
            int ref = c.interfaceMethodRef("ObjectFirstI", call[0], call[1]);
            c.method(ClassFileWriter.PUBLIC, call[0] + "ThroughI", "()Ljava/lang/Object;", 1, 1,
                     new byte[] {0x2a, (byte) 0xb7, (byte) (ref >> 8), (byte) ref, (byte) 0xb0});
        }
        return c.bytes();
    }

    static final class Loader extends ClassLoader {
        final Map<String, byte[]> classes = new HashMap<>();

        Loader() {
            super(InterfaceObjectMethods.class.getClassLoader());
            classes.put("ObjectFirstJ", superInterface());
            classes.put("ObjectFirstI", subInterface());
            classes.put("ObjectFirstC", caller());
        }

        @Override
        protected Class<?> findClass(String name) throws ClassNotFoundException {
            byte[] bytes = classes.get(name);
            if (bytes == null) throw new ClassNotFoundException(name);
            return defineClass(name, bytes, 0, bytes.length);
        }
    }

    public static void main(String[] args) throws Exception {
        Object c = new Loader().loadClass("ObjectFirstC").newInstance();
        String objects = c.getClass().getName() + "@" + Integer.toHexString(c.hashCode());
        for (String[] call : CALLS) {
            String result;
            try {
                result = String.valueOf(c.getClass().getMethod(call[0] + "ThroughI").invoke(c));
            } catch (InvocationTargetException e) {
                result = e.getCause().toString();
            }
            System.out.println(call[0] + ": " + (result.equals(objects) ? "Object." + call[0]
                                                                          : result));
        }
    }
}
