/*
 * Which classes the verification switches send to the verifier. A class whose bad() adds an int
 * and a float (never called) and whose ok() returns 1 is written into the directory that
 * -Xbootclasspath/a: names and defined by the boot loader, then defined again by the program's
 * own loader. A deserialized object whose superclass is not serializable needs a generated
 * constructor that breaks the constructor rules, and that the verifier leaves alone.
 * Usage: VerifySwitches <boot class path directory>
 */
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.ObjectInputStream;
import java.io.ObjectOutputStream;
import java.io.Serializable;
import lib.ClassFileWriter;

public class VerifySwitches {
    static class Base {
        int base = 7;
    }

    static class Point extends Base implements Serializable {
        int x = 3;
    }

    private static final class Loader extends ClassLoader {
        Class<?> define(byte[] bytes) {
            return defineClass("BadBoot", bytes, 0, bytes.length);
        }
    }

    private static void use(String loader, Class<?> c) {
        try {
            Class.forName("BadBoot", true, c.getClassLoader());
            System.out.println(loader + ": ok() = " + c.getMethod("ok").invoke(null));
        } catch (VerifyError e) {
            System.out.println(loader + ": " + e);
        } catch (ReflectiveOperationException e) {
            System.out.println(loader + ": " + e);
        }
    }

    public static void main(String[] args) throws Exception {
        ClassFileWriter w = new ClassFileWriter("BadBoot", "java/lang/Object", 52);
        int flags = ClassFileWriter.PUBLIC | ClassFileWriter.STATIC;
        w.method(flags, "ok", "()I", 1, 0, new byte[] {0x04, (byte) 0xac});
        w.method(flags, "bad", "()I", 2, 0, new byte[] {0x03, 0x0b, 0x60, (byte) 0xac});
        byte[] bytes = w.bytes();
        try (FileOutputStream out = new FileOutputStream(args[0] + "/BadBoot.class")) {
            out.write(bytes);
        }
        Class<?> boot;
        try {
            boot = Class.forName("BadBoot", false, null);
        } catch (ClassNotFoundException e) {
            System.out.println("boot: " + e);
            return;
        }
        use("boot loader " + boot.getClassLoader(), boot);
        use("own loader", new Loader().define(bytes));

        ByteArrayOutputStream buffer = new ByteArrayOutputStream();
        Point p = new Point();
        p.x = 5;
        p.base = 9;
        try (ObjectOutputStream out = new ObjectOutputStream(buffer)) {
            out.writeObject(p);
        }
        try (ObjectInputStream in =
                 new ObjectInputStream(new ByteArrayInputStream(buffer.toByteArray()))) {
            Point q = (Point) in.readObject();
            System.out.println("deserialized: x = " + q.x + ", base = " + q.base);
        }
    }
}
