/*
 * Writes the malformed class files of the bad-input suite into the directory args[0]: each is a
 * main class whose one fault a class-file reader must refuse.
 */
import java.io.FileOutputStream;
import java.io.IOException;
import lib.ClassFileWriter;

public class BadClassFiles {
    private static final int PUBLIC_STATIC = ClassFileWriter.PUBLIC | ClassFileWriter.STATIC;
    private static final byte[] RETURN = {(byte) 0xb1};

    private interface Fault {
        void add(ClassFileWriter w);
    }

    public static void main(String[] args) throws IOException {
        write(args[0], "NoCode", "java/lang/Object",
              w -> w.declaration(ClassFileWriter.PUBLIC, "m", "()V"));
        write(args[0], "AbstractWithCode", "java/lang/Object", w -> {
            w.access(ClassFileWriter.PUBLIC | ClassFileWriter.SUPER | ClassFileWriter.ABSTRACT);
            w.method(ClassFileWriter.PUBLIC | ClassFileWriter.ABSTRACT, "m", "()V", 0, 1, RETURN);
        });
        write(args[0], "NativeWithCode", "java/lang/Object",
              w -> w.method(ClassFileWriter.PUBLIC | ClassFileWriter.NATIVE, "m", "()V", 0, 1,
                            RETURN));
        write(args[0], "ExtendsFinal", "java/lang/String", w -> {});
        write(args[0], "TwoSameMethods", "java/lang/Object", w -> {
            w.method(ClassFileWriter.PUBLIC, "m", "()V", 0, 1, RETURN);
            w.method(ClassFileWriter.PUBLIC, "m", "()V", 0, 1, RETURN);
        });
        write(args[0], "InterfaceNotAbstract", "java/lang/Object",
              w -> w.access(ClassFileWriter.PUBLIC | ClassFileWriter.INTERFACE));
        write(args[0], "AngleName", "java/lang/Object",
              w -> w.method(ClassFileWriter.PUBLIC, "<foo>", "()V", 0, 1, RETURN));
        try (FileOutputStream out = new FileOutputStream(args[0] + "/FourBytes.class")) {
            out.write(new byte[] {(byte) 0xca, (byte) 0xfe, (byte) 0xba, (byte) 0xbe});
        }
        // Magic and versions alone: the version is refused before the missing rest.
        writeHead(args[0], "NextMajorHead", 0, 53);
        writeHead(args[0], "NextMinorHead", 1, 52);
        writeHead(args[0], "SupportedHead", 0, 52);
    }

    private static void writeHead(String dir, String name, int minor, int major)
            throws IOException {
        try (java.io.DataOutputStream out = new java.io.DataOutputStream(
                new FileOutputStream(dir + "/" + name + ".class"))) {
            out.writeInt(0xcafebabe);
            out.writeShort(minor);
            out.writeShort(major);
        }
    }

    /** The class with a main method that returns, and its fault. */
    private static void write(String dir, String name, String superName, Fault fault)
            throws IOException {
        ClassFileWriter w = new ClassFileWriter(name, superName, 52);
        w.method(PUBLIC_STATIC, "main", "([Ljava/lang/String;)V", 0, 1, RETURN);
        fault.add(w);
        try (FileOutputStream out = new FileOutputStream(dir + "/" + name + ".class")) {
            out.write(w.bytes());
        }
    }
}
