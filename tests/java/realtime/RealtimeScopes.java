import javax.realtime.HeapMemory;
import javax.realtime.IllegalAssignmentError;
import javax.realtime.ImmortalMemory;
import javax.realtime.LTMemory;
import javax.realtime.MemoryArea;
import javax.realtime.ScopedCycleException;
import javax.realtime.ScopedMemory;
import javax.realtime.ThrowBoundaryError;
import javax.realtime.VTMemory;

// Scoped memory: reuse, the store rules between areas, the single parent, the portal, exceptions
// that leave a scope, scoped finalizers, a full scope and the limit of simultaneous areas.
public class RealtimeScopes {
    static Object staticHolder;

    static final class Box {
        Object value;
    }

    static final class Noisy {
        final int id;

        Noisy(int id) {
            this.id = id;
        }

        // Throws before Object's constructor runs: never finalizable.
        Noisy(int id, boolean refused) {
            this(refuse(id, refused));
        }

        static int refuse(int id, boolean refused) {
            if (refused) throw new IllegalArgumentException("refused " + id);
            return id;
        }

        // Throws after Object's constructor ran: finalizable all the same.
        Noisy(int id, String late) {
            this(id);
            throw new IllegalStateException(late);
        }

        protected void finalize() {
            System.out.println("finalized " + id);
        }
    }

    static final class NamedFirstInScope {
    }

    public static void main(String[] args) {
        classNames();
        reuse();
        stores();
        singleParent();
        portal();
        boundary();
        finalizers();
        fullScope();
        areaLimit();
    }

    static void reuse() {
        LTMemory scope = new LTMemory(4096);
        final int[] count = new int[1];
        Runnable body = new Runnable() {
            public void run() {
                new Box();
                Object[] data = new Object[8];
                data[0] = data;
                count[0]++;
            }
        };
        for (int i = 0; i < 100000; i++) {
            scope.enter(body);
        }
        System.out.println("entered " + count[0] + " times, consumed " + scope.memoryConsumed()
                + ", references " + scope.getReferenceCount());
    }

    static void store(String name, Runnable r) {
        try {
            r.run();
            System.out.println(name + ": allowed");
        } catch (IllegalAssignmentError e) {
            System.out.println(name + ": refused");
        }
    }

    // No lambda here: capturing a value of another scope is itself such a store.
    static void storeInto(String name, Box holder, Object value) {
        try {
            holder.value = value;
            System.out.println(name + ": allowed");
        } catch (IllegalAssignmentError e) {
            System.out.println(name + ": refused");
        }
    }

    // A class's name asked first inside a scope is kept where every area can refer to it.
    static void classNames() {
        new LTMemory(8192).enter(() -> System.out.println(
                "named in a scope: " + NamedFirstInScope.class.getName()));
        System.out.println("named after the scope: " + NamedFirstInScope.class.getName() + ", "
                + (NamedFirstInScope.class.getName() == NamedFirstInScope.class.getName()));
    }

    static void stores() {
        final Box heapBox = new Box();
        final LTMemory outer = new LTMemory(16384);
        final LTMemory inner = new LTMemory(8192);
        final LTMemory sibling = new LTMemory(8192);
        final Object[] heapArray = new Object[1];
        final Object immortal = inImmortal();
        outer.enter(() -> {
            final Box outerBox = new Box();
            inner.enter(() -> {
                final Box innerBox = new Box();
                final Box innerValue = new Box();
                store("inner holder, outer value", () -> innerBox.value = outerBox);
                store("inner holder, immortal value", () -> innerBox.value = immortal);
                store("inner holder, heap value", () -> innerBox.value = heapBox);
                store("inner holder, inner value", () -> innerBox.value = innerValue);
                store("outer holder, inner value", () -> outerBox.value = innerValue);
                store("heap holder, inner value", () -> heapBox.value = innerValue);
                store("static holder, inner value", () -> staticHolder = innerValue);
                store("heap array, inner value", () -> heapArray[0] = innerValue);
                // A sibling of inner (parent outer, the same depth), entered from inside inner.
                Runnable inSibling = () -> {
                    Box siblingBox = new Box();
                    storeInto("inner holder, sibling value", innerBox, siblingBox);
                    storeInto("sibling holder, inner value", siblingBox, innerBox);
                };
                Runnable viaOuter = () -> sibling.enter(inSibling);
                outer.executeInArea(viaOuter);
            });
        });
    }

    static Object inImmortal() {
        return ImmortalMemory.instance().newArray(Object.class, 1);
    }

    static void singleParent() {
        final LTMemory a = new LTMemory(4096);
        final LTMemory b = new LTMemory(4096);
        b.enter(() -> a.enter(() -> {
            try {
                b.enter(() -> System.out.println("entered b again"));
            } catch (ScopedCycleException e) {
                System.out.println("b from a: ScopedCycleException");
            }
        }));
        a.enter(() -> b.enter(() -> System.out.println("b's parent is now a")));
    }

    static void portal() {
        final LTMemory scope = new LTMemory(4096);
        final LTMemory nested = new LTMemory(4096);
        scope.enter(() -> {
            Box b = new Box();
            scope.setPortal(b);
            nested.enter(() -> System.out.println("portal kept: " + (scope.getPortal() != null)));
            try {
                scope.setPortal(RealtimeScopes.class);
            } catch (IllegalAssignmentError e) {
                System.out.println("foreign portal refused");
            }
        });
        System.out.println("portal after exit: " + scope.getPortal());
    }

    static void boundary() {
        VTMemory scope = new VTMemory(8192);
        try {
            scope.enter(() -> {
                throw new IllegalStateException("inside");
            });
        } catch (ThrowBoundaryError e) {
            System.out.println("ThrowBoundaryError: " + e.getMessage());
        }
        final IllegalStateException outside = new IllegalStateException("outside");
        try {
            scope.enter(() -> {
                throw outside;
            });
        } catch (IllegalStateException e) {
            System.out.println("heap exception passes: " + (e == outside));
        }
    }

    static void finalizers() {
        LTMemory scope = new LTMemory(4096);
        scope.enter(() -> {
            new Noisy(1);
            new Noisy(2);
            for (int i = 3; i <= 4; i++) {
                try {
                    if (i == 3) new Noisy(i, true);
                    else new Noisy(i, "late " + i);
                } catch (RuntimeException e) {
                    System.out.println(e.getMessage());
                }
            }
            System.out.println("leaving scope");
        });
        System.out.println("left scope");
    }

    static void fullScope() {
        final LTMemory scope = new LTMemory(1024);
        final long[] consumed = new long[1];
        final int[] made = new int[1];
        scope.enter(() -> {
            try {
                while (true) {
                    new Box();
                    made[0]++;
                }
            } catch (OutOfMemoryError e) {
                consumed[0] = scope.memoryConsumed();
            }
        });
        System.out.println("full scope: " + (made[0] > 0) + ", consumed " + consumed[0]
                + " of " + scope.size() + ", after exit " + scope.memoryConsumed());
    }

    static int depth;

    static void nest(final int level) {
        try {
            new LTMemory(1024).enter(() -> nest(level + 1));
        } catch (OutOfMemoryError e) {
            depth = level;
        }
    }

    static void areaLimit() {
        nest(1);
        System.out.println("simultaneous scoped areas: " + (depth - 1));
        new LTMemory(256).enter(() -> System.out.println("areas free again"));
    }
}
