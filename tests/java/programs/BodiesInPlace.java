/*
 * Getters, setters, constant and empty methods called from warm sites on receivers of several
 * classes: one that inherits them, one that overrides a getter with a real method, one loaded
 * only after the sites were warm that overrides a constant and an empty method, and a class whose
 * fields lie past its first blocks. Null receivers throw at the call site; stored references
 * survive collections; objects with a finalizer made through empty constructors are finalized.
 */
public class BodiesInPlace {
    interface Named {
        String name();
    }

    static class Cell implements Named {
        int i;
        long j;
        float f;
        double d;
        byte b;
        char c;
        short s;
        boolean z;
        Object o;
        String n = "cell";

        int i() { return i; }
        long j() { return j; }
        float f() { return f; }
        double d() { return d; }
        byte b() { return b; }
        char c() { return c; }
        short s() { return s; }
        boolean z() { return z; }
        Object o() { return o; }
        public String name() { return n; }

        void setI(int v) { i = v; }
        void setJ(long v) { j = v; }
        void setF(float v) { f = v; }
        void setD(double v) { d = v; }
        void setB(byte v) { b = v; }
        void setC(char v) { c = v; }
        void setS(short v) { s = v; }
        void setZ(boolean v) { z = v; }
        void setO(Object v) { o = v; }

        void touch() {}
        int seven() { return 7; }
        int minusOne() { return -1; }
        int byteConstant() { return -100; }
        int shortConstant() { return 30000; }
        float two() { return 2f; }
        Object none() { return null; }
        static int limit() { return 5; }
        static void nothing(long a, Object b, int c) {}
    }

    static class Inherits extends Cell {
    }

    static class Counts extends Cell {
        int reads;

        @Override
        int i() {
            reads++;
            return i * 10;
        }
    }

    static class Other implements Named {
        public String name() { return "other" + Cell.limit(); }
    }

    // Fields past the first two blocks of the object.
    static class Wide {
        long w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14, w15;
        int last;
        Object ref;
        char tail;

        int last() { return last; }
        Object ref() { return ref; }
        char tail() { return tail; }
        void setLast(int v) { last = v; }
        void setRef(Object v) { ref = v; }
        void setTail(char v) { tail = v; }
    }

    // Sets every field of c from k through its setters.
    static void fill(Cell c, int k) {
        c.setI(k);
        c.setJ(k * 3000000000L);
        c.setF(k / 4f);
        c.setD(k / 8.0);
        c.setB((byte) (k * 37));
        c.setC((char) (k * 2999));
        c.setS((short) (k * 1234));
        c.setZ(k % 3 == 0);
        c.setO(k % 4 == 0 ? null : "o" + k);
    }

    // Reads them back through the getters and the constant and empty methods.
    static long read(Cell c) {
        c.touch();
        Cell.nothing(c.j(), c.o(), c.i());
        long sum = c.i() + c.j() + (long) (c.f() * 4) + (long) (c.d() * 8) + c.b() + c.c()
                + c.s() + (c.z() ? 1 : 0) + (c.o() == null ? 0 : c.o().hashCode());
        sum = sum * 31 + c.seven() + c.minusOne() + c.byteConstant() + c.shortConstant()
                + (long) c.two() + (c.none() == null ? 1 : 0) + Cell.limit();
        return sum;
    }

    static long round(Cell[] cells, int k) {
        long sum = 0;
        for (int r = 0; r < 20; r++) {
            for (Cell c : cells) {
                fill(c, k + r);
                sum = sum * 7 + read(c);
            }
        }
        return sum;
    }

    static String names(Named[] named) {
        StringBuilder b = new StringBuilder();
        for (Named n : named) b.append(n.name()).append(' ');
        return b.toString();
    }

    static int getI(Cell c) {
        return c.i();
    }

    static void setO(Cell c, Object o) {
        c.setO(o);
    }

    static void touch(Cell c) {
        c.touch();
    }

    // Each call on a null receiver throws from its caller's line.
    static void nullReceivers(Cell warm) {
        for (int r = 0; r < 10; r++) {
            getI(warm);
            setO(warm, "x");
            touch(warm);
        }
        Runnable[] calls = {() -> getI(null), () -> setO(null, "x"), () -> touch(null)};
        for (Runnable call : calls) {
            try {
                call.run();
                System.out.println("no exception");
            } catch (NullPointerException e) {
                StackTraceElement top = e.getStackTrace()[0];
                System.out.println("NPE in " + top.getMethodName() + " line " + top.getLineNumber());
            }
        }
    }

    static void wide() {
        Wide[] ws = new Wide[8];
        long sum = 0;
        for (int r = 0; r < 30; r++) {
            for (int k = 0; k < ws.length; k++) {
                if (ws[k] == null) ws[k] = new Wide();
                ws[k].setLast(r * k);
                ws[k].setTail((char) (40000 + r + k));
                ws[k].setRef(new int[] {r, k});
                if (r % 10 == 0) System.gc();
            }
            for (Wide w : ws) sum = sum * 3 + w.last() + w.tail() + ((int[]) w.ref())[0];
        }
        System.out.println("wide " + sum);
    }

    static class Plain {
    }

    static class Finalized {
        static int count;

        static synchronized void count() {
            count++;
        }

        static synchronized int counted() {
            return count;
        }

        @Override
        protected void finalize() {
            count();
        }
    }

    static class FinalizedPlain extends Plain {
        @Override
        protected void finalize() {
            Finalized.count();
        }
    }

    // Objects of classes with a finalizer made through constructors that only call Object's.
    static void constructors() throws InterruptedException {
        int made = 0;
        for (int r = 0; r < 50; r++) {
            if (new Plain() != null) made++;
            new Finalized();
            new FinalizedPlain();
        }
        for (int i = 0; i < 200 && Finalized.counted() < 100; i++) {
            System.gc();
            System.runFinalization();
            Thread.sleep(10);
        }
        System.out.println("constructed " + made + " finalized " + Finalized.counted());
    }

    public static void main(String[] args) throws Exception {
        Cell[] cells = {new Cell(), new Inherits(), new Counts(), new Cell()};
        System.out.println("warm " + round(cells, 1));
        System.gc();
        System.out.println("after gc " + round(cells, 2));
        System.out.println("counted reads " + ((Counts) cells[2]).reads);

        // A class loaded now overrides methods whose sites ran them in place.
        Class<?> late = Class.forName("BodiesLate");
        Cell[] mixed = {cells[0], (Cell) late.getDeclaredConstructor().newInstance(), cells[1]};
        System.out.println("late " + round(mixed, 3));
        System.out.println("late touches " + late.getField("touches").getInt(null));
        System.out.println(names(new Named[] {cells[0], new Other(), cells[2], mixed[1]}));

        nullReceivers(cells[0]);
        wide();
        constructors();
    }
}

// Loaded by name only once BodiesInPlace's sites are warm.
class BodiesLate extends BodiesInPlace.Cell {
    public static int touches;

    @Override
    void touch() { touches++; }

    @Override
    int seven() { return 70; }

    @Override
    public String name() { return "late"; }
}
