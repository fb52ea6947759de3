/*
 * A class whose constant pool is larger than the interpreter's resolution table: constants a
 * multiple of the table's half apart take turns in one place of the table. Its method loads
 * one constant between each of two others (A B A C A), so the place's entries are made, pushed
 * aside and taken back again and again, also across collector cycles; every sum must stay the
 * sum of the constants' values. The class is written here byte by byte: no source could hold
 * that many constants.
 */
import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.lang.reflect.Method;

public class CrowdedPool {
    static final int HALF = 16384; // half the table's entries
    static final int TRIPLES = 1500;
    static final int INTS = 3 * HALF + TRIPLES; // pool indexes 1 .. INTS hold ints

    static int value(int index) {
        return index * 7 + 3;
    }

    // The index of each ldc_w of the method, in order: A B A C A for every triple.
    static int[] loads() {
        int[] order = new int[5 * TRIPLES];
        for (int i = 0; i < TRIPLES; i++) {
            int a = 1 + i, b = a + HALF, c = a + 2 * HALF;
            int[] turn = {a, b, a, c, a};
            System.arraycopy(turn, 0, order, 5 * i, 5);
        }
        return order;
    }

    static byte[] classBytes() throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        DataOutputStream out = new DataOutputStream(bytes);
        out.writeInt(0xCAFEBABE);
        out.writeShort(0);
        out.writeShort(50);
        int name = INTS + 1, cls = INTS + 2, superName = INTS + 3, superClass = INTS + 4;
        int methodName = INTS + 5, descriptor = INTS + 6, code = INTS + 7;
        out.writeShort(INTS + 8);
        for (int i = 1; i <= INTS; i++) {
            out.writeByte(3); // CONSTANT_Integer
            out.writeInt(value(i));
        }
        out.writeByte(1);
        out.writeUTF("Crowded");
        out.writeByte(7);
        out.writeShort(name);
        out.writeByte(1);
        out.writeUTF("java/lang/Object");
        out.writeByte(7);
        out.writeShort(superName);
        out.writeByte(1);
        out.writeUTF("sum");
        out.writeByte(1);
        out.writeUTF("()I");
        out.writeByte(1);
        out.writeUTF("Code");
        out.writeShort(0x21); // public super
        out.writeShort(cls);
        out.writeShort(superClass);
        out.writeShort(0); // interfaces
        out.writeShort(0); // fields
        out.writeShort(1); // methods
        out.writeShort(0x9); // public static
        out.writeShort(methodName);
        out.writeShort(descriptor);
        out.writeShort(1);
        int[] order = loads();
        int length = 1 + 4 * order.length + 1;
        out.writeShort(code);
        out.writeInt(12 + length);
        out.writeShort(2); // max stack
        out.writeShort(0); // max locals
        out.writeInt(length);
        out.writeByte(0x03); // iconst_0
        for (int index : order) {
            out.writeByte(0x13); // ldc_w
            out.writeShort(index);
            out.writeByte(0x60); // iadd
        }
        out.writeByte(0xAC); // ireturn
        out.writeShort(0); // exception table
        out.writeShort(0); // code attributes
        out.writeShort(0); // class attributes
        return bytes.toByteArray();
    }

    public static void main(String[] args) throws Exception {
        final byte[] b = classBytes();
        Class<?> c = new ClassLoader() {
            Class<?> define() {
                return defineClass("Crowded", b, 0, b.length);
            }
        }.define();
        Method sum = c.getMethod("sum");
        int expected = 0;
        for (int index : loads()) expected += value(index);
        int wrong = 0;
        Object[] garbage = new Object[64];
        for (int round = 0; round < 200; round++) {
            if ((Integer) sum.invoke(null) != expected) wrong++;
            // Collector cycles between the rounds.
            for (int i = 0; i < 2000; i++) garbage[i % garbage.length] = new int[64];
        }
        System.out.println("sum " + expected + ", wrong rounds " + wrong);
    }
}
