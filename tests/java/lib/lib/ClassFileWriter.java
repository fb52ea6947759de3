/*
 * A small class-file writer for test programs: a constant pool, fields, and methods whose code,
 * stack and locals, exception table and class-file version are given as they are, right or
 * wrong, so that programs can define the classes a compiler never writes.
 */
package lib;

import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

public final class ClassFileWriter {
    public static final int PUBLIC = 0x0001, STATIC = 0x0008, SUPER = 0x0020, NATIVE = 0x0100,
            INTERFACE = 0x0200, ABSTRACT = 0x0400;

    private final ByteArrayOutputStream pool = new ByteArrayOutputStream();
    private final DataOutputStream poolOut = new DataOutputStream(pool);
    private final Map<String, Integer> entries = new HashMap<>();
    private final List<byte[]> fields = new ArrayList<>();
    private final List<byte[]> methods = new ArrayList<>();
    private final List<String> interfaces = new ArrayList<>();
    private final String name, superName;
    private final int major;
    private int count = 1;
    private int access = PUBLIC | SUPER;

    public ClassFileWriter(String name, String superName, int major) {
        this.name = name;
        this.superName = superName;
        this.major = major;
    }

    public int utf8(String text) {
        return entry("U" + text, out -> {
            out.writeByte(1);
            out.writeUTF(text);
        }, 1);
    }

    public int cls(String className) {
        int text = utf8(className);
        return entry("C" + className, out -> {
            out.writeByte(7);
            out.writeShort(text);
        }, 1);
    }

    public int string(String text) {
        int value = utf8(text);
        return entry("S" + text, out -> {
            out.writeByte(8);
            out.writeShort(value);
        }, 1);
    }

    public int integer(int value) {
        return entry("I" + value, out -> {
            out.writeByte(3);
            out.writeInt(value);
        }, 1);
    }

    public int longValue(long value) {
        return entry("J" + value, out -> {
            out.writeByte(5);
            out.writeLong(value);
        }, 2);
    }

    public int methodType(String descriptor) {
        int d = utf8(descriptor);
        return entry("T" + descriptor, out -> {
            out.writeByte(16);
            out.writeShort(d);
        }, 1);
    }

    /** A method handle of kind (6: invokestatic, ...) on the member at reference. */
    public int methodHandle(int kind, int reference) {
        return entry("H" + kind + " " + reference, out -> {
            out.writeByte(15);
            out.writeByte(kind);
            out.writeShort(reference);
        }, 1);
    }

    public int nameAndType(String memberName, String descriptor) {
        int n = utf8(memberName), d = utf8(descriptor);
        return entry("N" + memberName + " " + descriptor, out -> {
            out.writeByte(12);
            out.writeShort(n);
            out.writeShort(d);
        }, 1);
    }

    public int fieldRef(String owner, String memberName, String descriptor) {
        return memberRef(9, owner, memberName, descriptor);
    }

    public int methodRef(String owner, String memberName, String descriptor) {
        return memberRef(10, owner, memberName, descriptor);
    }

    public int interfaceMethodRef(String owner, String memberName, String descriptor) {
        return memberRef(11, owner, memberName, descriptor);
    }

    public void field(int access, String fieldName, String descriptor) {
        fields.add(member(access, fieldName, descriptor));
    }

    /** The direct superinterfaces, in the order given. */
    public void interfaces(String... names) {
        for (String n : names) interfaces.add(n);
    }

    /** The class's access flags, PUBLIC | SUPER unless set. */
    public void access(int flags) {
        access = flags;
    }

    /** A method without attributes: no Code. */
    public void declaration(int access, String methodName, String descriptor) {
        methods.add(member(access, methodName, descriptor));
    }

    private byte[] member(int access, String memberName, String descriptor) {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        DataOutputStream out = new DataOutputStream(bytes);
        write(() -> {
            out.writeShort(access);
            out.writeShort(utf8(memberName));
            out.writeShort(utf8(descriptor));
            out.writeShort(0);
        });
        return bytes.toByteArray();
    }

    /** A method with a Code attribute; handlers are start, end, handler and catch type each. */
    public void method(int access, String methodName, String descriptor, int maxStack,
                       int maxLocals, byte[] code, int... handlers) {
        methodWithLines(access, methodName, descriptor, maxStack, maxLocals, code, new int[0],
                        handlers);
    }

    /** The same with a line-number table when lines (start pc and line each) is not empty. */
    public void methodWithLines(int access, String methodName, String descriptor, int maxStack,
                                int maxLocals, byte[] code, int[] lines, int... handlers) {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        DataOutputStream out = new DataOutputStream(bytes);
        int linesName = lines.length == 0 ? 0 : utf8("LineNumberTable");
        int linesBytes = lines.length == 0 ? 0 : 8 + 2 * lines.length;
        write(() -> {
            out.writeShort(access);
            out.writeShort(utf8(methodName));
            out.writeShort(utf8(descriptor));
            out.writeShort(1);
            out.writeShort(utf8("Code"));
            out.writeInt(12 + code.length + 2 * handlers.length + linesBytes);
            out.writeShort(maxStack);
            out.writeShort(maxLocals);
            out.writeInt(code.length);
            out.write(code);
            out.writeShort(handlers.length / 4);
            for (int h : handlers) out.writeShort(h);
            out.writeShort(lines.length == 0 ? 0 : 1);
            if (lines.length == 0) return;
            out.writeShort(linesName);
            out.writeInt(2 + 2 * lines.length);
            out.writeShort(lines.length / 2);
            for (int l : lines) out.writeShort(l);
        });
        methods.add(bytes.toByteArray());
    }

    /** The default constructor: super() and return. */
    public void constructor() {
        int init = methodRef(superName, "<init>", "()V");
        method(PUBLIC, "<init>", "()V", 1, 1,
               new byte[] {0x2a, (byte) 0xb7, (byte) (init >> 8), (byte) init, (byte) 0xb1});
    }

    public byte[] bytes() {
        int thisIndex = cls(name), superIndex = cls(superName);
        List<Integer> interfaceIndexes = new ArrayList<>();
        for (String n : interfaces) interfaceIndexes.add(cls(n));
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        DataOutputStream out = new DataOutputStream(bytes);
        write(() -> {
            out.writeInt(0xCAFEBABE);
            out.writeShort(0);
            out.writeShort(major);
            out.writeShort(count);
            pool.writeTo(out);
            out.writeShort(access);
            out.writeShort(thisIndex);
            out.writeShort(superIndex);
            out.writeShort(interfaceIndexes.size());
            for (int i : interfaceIndexes) out.writeShort(i);
            out.writeShort(fields.size());
            for (byte[] f : fields) out.write(f);
            out.writeShort(methods.size());
            for (byte[] m : methods) out.write(m);
            out.writeShort(0);
        });
        return bytes.toByteArray();
    }

    private int memberRef(int tag, String owner, String memberName, String descriptor) {
        int c = cls(owner), nt = nameAndType(memberName, descriptor);
        return entry(tag + owner + "." + memberName + descriptor, out -> {
            out.writeByte(tag);
            out.writeShort(c);
            out.writeShort(nt);
        }, 1);
    }

    private interface EntryWriter {
        void write(DataOutputStream out) throws IOException;
    }

    private interface Body {
        void run() throws IOException;
    }

    private int entry(String key, EntryWriter writer, int slots) {
        Integer known = entries.get(key);
        if (known != null) return known;
        write(() -> writer.write(poolOut));
        int index = count;
        count += slots;
        entries.put(key, index);
        return index;
    }

    private static void write(Body body) {
        try {
            body.run();
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }
}
