// An object becomes finalizable once Object's constructor has run for it: one whose constructor
// throws before that (in an argument of this(...) or super(...)) is never finalized, one whose
// constructor throws later is. Clones and deserialised objects are finalizable without a
// constructor of their own class; an instance made without any constructor is not.
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.ObjectInputStream;
import java.io.ObjectOutputStream;
import java.io.Serializable;
import java.lang.reflect.Constructor;
import java.lang.reflect.Field;
import java.lang.reflect.InvocationTargetException;
import java.util.TreeSet;

public class FinalizableAfterConstruction {
    static final TreeSet<String> finalized = new TreeSet<>();

    static class Tracked implements Cloneable {
        String tag;

        Tracked(String tag) {
            this.tag = tag;
        }

        Tracked(String tag, boolean refused) {
            this(check(tag, refused));
        }

        Tracked(String tag, int late) {
            this(tag);
            throw new IllegalStateException(tag);
        }

        static String check(String tag, boolean refused) {
            if (refused) throw new IllegalArgumentException(tag);
            return tag;
        }

        Tracked copy(String tag) throws CloneNotSupportedException {
            Tracked c = (Tracked) clone();
            c.tag = tag;
            return c;
        }

        protected void finalize() {
            synchronized (finalized) {
                finalized.add(tag);
            }
        }
    }

    // Its super(...) argument throws: Tracked's constructor never starts.
    static class Sub extends Tracked {
        Sub(String tag, boolean refused) {
            super(check(tag, refused));
        }
    }

    // Serialisable below a class that is not: deserialising runs Tracked's no-argument
    // constructor chain only through Object's.
    static class Base {
        protected void finalize() {
            synchronized (finalized) {
                finalized.add(((Stored) this).tag);
            }
        }
    }

    static class Stored extends Base implements Serializable {
        String tag;

        Stored(String tag) {
            this.tag = tag;
        }
    }

    static void expectFailure(Runnable r) {
        try {
            r.run();
            System.out.println("no exception");
        } catch (RuntimeException e) {
            System.out.println("thrown: " + e.getMessage());
        }
    }

    static void make() throws Exception {
        new Tracked("plain");
        expectFailure(() -> new Tracked("this-argument-throws", true));
        expectFailure(() -> new Sub("super-argument-throws", true));
        expectFailure(() -> new Tracked("throws-after-super", 1));
        new Tracked("original").copy("clone");
        Constructor<Tracked> c = Tracked.class.getDeclaredConstructor(String.class, boolean.class);
        for (boolean refused : new boolean[] {false, true}) {
            try {
                c.newInstance(refused ? "reflected-throws" : "reflected", refused);
            } catch (InvocationTargetException e) {
                System.out.println("thrown: " + e.getCause().getMessage());
            }
        }
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        new ObjectOutputStream(bytes).writeObject(new Stored("written"));
        Stored read = (Stored) new ObjectInputStream(new ByteArrayInputStream(bytes.toByteArray()))
                .readObject();
        read.tag = "deserialised";
        Field f = sun.misc.Unsafe.class.getDeclaredField("theUnsafe");
        f.setAccessible(true);
        Tracked raw = (Tracked) ((sun.misc.Unsafe) f.get(null)).allocateInstance(Tracked.class);
        raw.tag = "allocated-without-constructor";
    }

    public static void main(String[] args) throws Exception {
        make();
        // Until the last object finalizable here is finalized, and a while after.
        for (int i = 0; i < 200; i++) {
            System.gc();
            System.runFinalization();
            synchronized (finalized) {
                if (finalized.size() >= 7) break;
            }
            Thread.sleep(10);
        }
        for (int i = 0; i < 3; i++) {
            System.gc();
            System.runFinalization();
        }
        synchronized (finalized) {
            System.out.println("finalized: " + finalized);
        }
    }
}
